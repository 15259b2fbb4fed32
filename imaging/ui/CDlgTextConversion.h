#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <memory>

class QCheckBox;

namespace Ui {
class CDlgTextConversion;
}

// The page layout a text file is drawn with: page size, margins, resolution, line spacing, tab
// stops, unit and font, preset for the given resolution.
class CDlgTextConversion : public QDialog {
    Q_OBJECT
public:
    CDlgTextConversion(int presetXDpi, int presetYDpi, QWidget* parent = nullptr);
    ~CDlgTextConversion() override;

    void accept() override;

    // Read only when the dialog ended with OK.
    int m_nPageWidth = 0;
    int m_nPageHeight = 0;
    int m_nXMargin = 25;
    int m_nYMargin = 25;
    int m_nXDpi = 0;
    int m_nYDpi = 0;
    int m_nLineSpacing = 0;
    QString m_szTabs;
    int m_nUnit = 1; // 1 = 1/100 inch, 8 = 1/100 millimetre
    QFont m_font;

private:
    void PresetClicked(QCheckBox* box);
    void SelectFont();

    std::unique_ptr<Ui::CDlgTextConversion> m_ui;
};
