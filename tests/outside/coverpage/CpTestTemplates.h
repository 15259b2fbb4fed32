/*
 * Builds in code the templates, fields and pictures that the cover page tests share, so they need
 * no files of their own. MakeSampleTemplate puts the others together into a page with every kind
 * of object. Tests rely on its exact order and places, so new objects belong at the end.
 */
#pragma once

#include <QImage>
#include <QPainter>

#include "outside/coverpage/CpTemplate.h"

// Small templates the tests build for themselves.
inline coverpage::CpObject MakeField(int code, QRect rect, QString text = {})
{
    coverpage::CpObject obj;
    obj.type = coverpage::CpObjectType::Field;
    obj.fieldCode = code;
    obj.rect = rect;
    obj.text = std::move(text);
    obj.font.pointSize = 14;
    return obj;
}

// Black upper left quarter, grey lower right, the rest white. An even size makes the quarters
// equal.
inline QImage MakeChecker(int size = 40)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, size / 2, size / 2, Qt::black);
    p.fillRect(size / 2, size / 2, size / 2, size / 2, QColor(128, 128, 128));
    return image;
}

// Indexes used by tests: 0 label, 1 to 3 fields with codes 5, 1 and 10, 4 line, 5 box, 6 picture.
inline coverpage::CpTemplate MakeSampleTemplate()
{
    using namespace coverpage;
    CpTemplate tpl;
    CpObject title;
    title.type = CpObjectType::Label;
    title.rect = QRect(50, 50, 750, 80);
    title.text = QStringLiteral("FAX");
    title.font.pointSize = 36;
    title.font.bold = true;
    title.align = CpAlign::Center;
    tpl.objects.push_back(title);
    tpl.objects.push_back(MakeField(5, QRect(100, 200, 600, 40)));
    tpl.objects.push_back(MakeField(1, QRect(100, 260, 600, 40)));
    CpObject notes = MakeField(10, QRect(100, 400, 650, 300));
    notes.multiline = true;
    tpl.objects.push_back(notes);
    CpObject line;
    line.type = CpObjectType::Line;
    line.p1 = QPoint(50, 150);
    line.p2 = QPoint(800, 150);
    line.lineWidth = 3;
    tpl.objects.push_back(line);
    CpObject box;
    box.type = CpObjectType::Box;
    // Frames the notes field with 10 units to spare on each side.
    box.rect = QRect(90, 390, 670, 320);
    tpl.objects.push_back(box);
    CpObject picture;
    picture.type = CpObjectType::Picture;
    picture.rect = QRect(600, 800, 200, 200);
    picture.picture = MakeChecker();
    tpl.objects.push_back(picture);
    return tpl;
}
