#pragma once

#include <QString>

namespace DataSize {

// A size as French readers write it, in powers of 1000: "850 ko", "312 Mo", "1,4 Go".
[[nodiscard]] QString text(qint64 bytes);

} // namespace DataSize
