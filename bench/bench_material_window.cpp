// What the start-up benchmark holds the application against: one Qt Quick Controls window in the
// Material style, dark, the application's size, one label, with the same graphics set-up as the
// application and nothing of ours. It runs until it is stopped.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    title: "ZELVANO"
    Material.theme: Material.Dark

    Label {
        anchors.centerIn: parent
        text: "ZELVANO"
    }
}
)");
    return engine.rootObjects().isEmpty() ? 1 : QGuiApplication::exec();
}
