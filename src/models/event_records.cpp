/*
 * Turns JSON objects into events, tickets and notifications. Each reader only declares a table
 * that pairs JSON keys with the members they fill, sorted into texts, whole numbers and real
 * numbers, and passes it to JsonRecords::readRecord with the cursor.
 */
#include "event_records.h"

#include "json_records.h"

std::optional<EventItem> EventItem::fromJson(JsonReader &json)
{
    // Static, so the table is built on the first call and reused; a member without a row here
    // keeps its default.
    static const JsonRecords::Fields<EventItem> fields
        = {.texts = {{"date", &EventItem::date},
                     {"lieu", &EventItem::lieu},
                     {"title", &EventItem::title},
                     {"content", &EventItem::content},
                     {"image", &EventItem::image},
                     {"annonce", &EventItem::annonce}},
           .wholes = {{"id", &EventItem::id}, {"total", &EventItem::total}},
           .reals = {{"price", &EventItem::price}}};
    return JsonRecords::readRecord(json, fields);
}

std::optional<TicketItem> TicketItem::fromJson(JsonReader &json)
{
    // The rows also join differing names: the key id_event fills idEvent.
    static const JsonRecords::Fields<TicketItem> fields
        = {.texts = {},
           .wholes = {{"id", &TicketItem::id},
                      {"id_event", &TicketItem::idEvent},
                      {"numero", &TicketItem::numero}}};
    return JsonRecords::readRecord(json, fields);
}

std::optional<NotificationItem> NotificationItem::fromJson(JsonReader &json)
{
    static const JsonRecords::Fields<NotificationItem> fields
        = {.texts = {{"title", &NotificationItem::title},
                     {"date", &NotificationItem::date},
                     {"content", &NotificationItem::content}}};
    return JsonRecords::readRecord(json, fields);
}
