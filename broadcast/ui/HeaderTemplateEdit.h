#pragma once

#include <QTextEdit>
#include <vector>

#include "broadcast/FaxHeader.h"

// The editor of one header template: typed text, and automated header texts shown as
// bold red tags that the operator cannot change, only insert and delete as a whole.
class HeaderTemplateEdit : public QTextEdit {
    Q_OBJECT
public:
    static constexpr int kTextLimit = 256;

    explicit HeaderTemplateEdit(QWidget* parent = nullptr);

    void setSegments(const std::vector<HeaderSegment>& segments);
    std::vector<HeaderSegment> segments() const;

    // Whether the character at the position belongs to a tag.
    bool isProtected(int position) const;

    // Inserts a tag at the caret and puts the caret behind it; false when it would not fit.
    bool insertTag(int code);
    // Removes the tag that holds the character at the caret; false when there is none.
    bool deleteTagAtCaret();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Whether replacing [from, to) with count characters leaves every tag whole and the
    // text within its limit.
    bool mayReplace(int from, int to, int count) const;
    bool mayType(const QString& text) const;
    int textLength() const;
};
