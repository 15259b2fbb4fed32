#pragma once

#include <QDialog>
#include <memory>

class CImgDoc;

namespace Ui {
class CDlgImageInfo;
}

// The path, size, depth and resolution of the document's current page.
class CDlgImageInfo : public QDialog {
    Q_OBJECT
public:
    explicit CDlgImageInfo(const CImgDoc& document, QWidget* parent = nullptr);
    ~CDlgImageInfo() override;

private:
    std::unique_ptr<Ui::CDlgImageInfo> m_ui;
};
