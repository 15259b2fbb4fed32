#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "outside/coverpage/CpTemplate.h"

namespace Ui {
class CpPropertyPanel;
}

// The template editor's property panel: shows the selected object and writes every change
// the operator makes straight back into it.
class CpEditorPanel : public QWidget {
    Q_OBJECT
public:
    explicit CpEditorPanel(QWidget* parent = nullptr);
    ~CpEditorPanel() override;

    // Shows an object (null: nothing selected). changed runs after each edit of it.
    void Show(coverpage::CpObject* object, std::function<void()> changed);
    // Asks for the selected object to be deleted.
    void OnDelete(std::function<void()> action) { m_delete = std::move(action); }

private:
    void Apply();

    std::unique_ptr<Ui::CpPropertyPanel> m_ui;
    coverpage::CpObject* m_object = nullptr;
    std::function<void()> m_changed;
    std::function<void()> m_delete;
    bool m_loading = false;
};
