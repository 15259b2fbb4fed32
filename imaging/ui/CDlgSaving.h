#pragma once

#include <QDialog>
#include <memory>

#include "outside/imaging/TiffFormat.h"

namespace Ui {
class CDlgSaving;
}
class CImgDoc;

// Saving: the TIFF options of a save or an append, offered by the page's colours.
class CDlgSaving : public QDialog {
    Q_OBJECT
public:
    CDlgSaving(const CImgDoc& document, bool currentPageOnly, bool allowPageChoice, QWidget* parent = nullptr);
    ~CDlgSaving() override;
    void accept() override;

    imaging::TiffCompression m_compression = imaging::TiffCompression::None;
    imaging::FillOrder m_fillOrder = imaging::FillOrder::MsbFirst;
    bool m_bCurrentPageOnly;

private:
    std::unique_ptr<Ui::CDlgSaving> m_ui;
};
