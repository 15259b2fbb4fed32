// Writes the seed of the annotation fuzz target: one object of each kind.
#include <QGuiApplication>
#include <fstream>

#include "outside/annotation/AnnoBytes.h"

// Every kind gets the same geometry, text, font and stamp, whichever of these it uses, so one loop
// serves all seven.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    // The application object has to exist before the loop sets up fonts, which depend on its font
    // database.
    QGuiApplication app(argc, argv);
    std::vector<anno::Object> objects;
    for (int kind = 1; kind <= 7; ++kind) {
        anno::Object o;
        o.kind = anno::Kind(kind);
        o.b = QPointF(40, 30);
        o.text = QStringLiteral("note");
        o.font.setPixelSize(12);
        o.stamp = QImage(4, 4, QImage::Format_RGB888);
        o.stamp.fill(Qt::black);
        objects.push_back(o);
    }
    const std::vector<std::uint8_t> bytes = anno::EncodeObjects(objects);
    std::ofstream(argv[1], std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return 0;
}
