#pragma once

#include <QFileDialog>

class QLineEdit;

// The Save As and Append file dialog: the save types as filters and a loss ratio for JPEG.
class CSaveImageDialog : public QFileDialog {
    Q_OBJECT
public:
    // saveTypes are 1-based save type numbers, in list order.
    CSaveImageDialog(bool append, const QList<int>& saveTypes, int selectedType, QWidget* parent = nullptr);
    void accept() override;

    // Read after OK.
    QString m_fileName;
    int m_nSaveType = 1;
    int m_nLossRatio = 75;

private:
    int TypeOfFilter(const QString& filter) const;

    bool m_bAppend;
    QList<int> m_saveTypes;
    QLineEdit* m_lossRatio = nullptr;
};
