// The certificate picker of "Certificate store…": the store's certificates
// (subject, issuer, valid until, thumbprint), one row each. Rows that cannot
// sign code now stay in the list, greyed and marked with the reason, so the
// user sees why a certificate they expected is not offered; they cannot be
// chosen.
#pragma once

#include "signing/CertStore.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QDialogButtonBox;
class QTreeWidget;
class QTreeWidgetItem;

class TQtCertificatePicker : public QDialog {
    Q_OBJECT
public:
    TQtCertificatePicker(const std::vector<TStoreCertificate>& Certificates, QWidget* Parent);

    // The caption, also how a person (or a test) finds the window.
    static QString Caption();

    // The thumbprint of the row chosen with OK, Enter or a double-click;
    // nothing when the dialog was cancelled.
    std::optional<std::string> Chosen() const { return Result; }

    // What Ctrl+C copies: the column titles, then every row as the list
    // shows it, the cells separated by tabs, one line each.
    QString CopiedText() const;

    // Why a certificate cannot be chosen ("expired", ...), empty when it can.
    static QString Unusable(const TStoreCertificate& Certificate);

    QTreeWidget* List;
    QDialogButtonBox* Buttons;

private:
    void Choose(QTreeWidgetItem* Item);
    bool Choosable(const QTreeWidgetItem* Item) const;
    void SelectionChanged();

    std::optional<std::string> Result;
};
