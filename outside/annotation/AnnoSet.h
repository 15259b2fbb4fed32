#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

#include "outside/annotation/AnnoObject.h"

// One set of annotation objects over the pages of a document, with the tool state and the
// editing by mouse and keys. Objects of every page are kept; the page set last is the one shown
// and edited. Input and painting are in page pixels. Each input returns true when the
// set's look changed (the area to repaint is then in TakeUpdateRect).
namespace anno {

class Set {
public:
    Set() = default;
    explicit Set(std::vector<Object> objects)
        : m_objects(std::move(objects))
    {
    }

    const std::vector<Object>& Objects() const { return m_objects; }

    bool editEnabled = true;
    bool selectMode = true;
    bool modified = false;
    // The tool: the kind drawn next and the settings new objects take.
    Kind tool = Kind::Rectangle;
    int colour = 0;
    int lineType = kPlainLine;
    int lineWidth = 3;
    int stampMode = kOpaque;
    QFont font;
    QImage stamp;

    void SetPage(int page);
    void SetImageSize(QSizeF size) { m_imageSize = size; }
    QSizeF ImageSize() const { return m_imageSize; }
    void SetResolution(int xDpi, int yDpi);
    bool SetTool(int kind);

    bool LeftDown(QPointF point);
    bool MouseMove(QPointF point);
    bool LeftUp(QPointF point);
    bool DoubleClick(QPointF point);
    bool RightDown();
    bool KeyDown(int key, int repeat);
    bool Char(char32_t character);
    // Ends a drawing or note text in progress.
    bool EndDrawing();

    // Turns or mirrors the objects of the page shown with the page.
    bool Transform(const PageTurn& turn, bool swapsSides);

    // The selection walk over the objects of every page.
    bool DeselectAll();
    bool SelectNext();
    const Object* Selected() const;
    bool DeleteSelected();
    // The kind of the selected object, else the tool's while drawing, else 0.
    int SelectedKind() const;

    void Paint(QPainter& painter);
    // The area changed since the last call, in page pixels; empty when nothing changed.
    QRectF TakeUpdateRect();

private:
    enum class Drag { None, Drawing, Moving, Resizing };
    void Touch(const QRectF& area);
    void TouchObject(const Object& object);
    int HitObject(QPointF point) const;
    int HitHandle(QPointF point) const;
    double Tolerance() const;
    bool FinishDrawing(QPointF point);
    bool Select(int index);
    Object* EditedNote();

    std::vector<Object> m_objects;
    int m_page = 0;
    QSizeF m_imageSize;
    int m_xDpi = 200;
    int m_yDpi = 200;
    int m_selected = -1;
    int m_walk = -1; // the object SelectNext took last
    int m_editedNote = -1;
    Drag m_drag = Drag::None;
    QPointF m_dragStart;
    int m_handle = -1;
    std::optional<Object> m_drawing;
    Object m_beforeDrag;
    QRectF m_dirty;
    double m_deviceScale = 1.0; // device pixels per page pixel at the last paint
};

} // namespace anno
