/*
 * Shows the store's certificates as a modal four-column list and returns the thumbprint of the one
 * the user picks. Each row keeps its thumbprint and whether it can sign as item data on column 0.
 * Rows that cannot sign get their reasons after the subject and in a tooltip, and can be neither
 * enabled nor selected. OK and a double-click both go through Choose, which takes only a selected
 * usable row and stores its thumbprint in Result. An event filter makes Ctrl+C copy the whole list
 * as tab-separated text.
 */
#include "ui/qt/QtCertificatePicker.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Both roles are read back only from column 0, where the constructor sets them.
constexpr int ThumbprintRole = Qt::UserRole;
constexpr int UsableRole = Qt::UserRole + 1;

QString FromText(const std::string& Text) {
    // Choose turns the thumbprint back with toLocal8Bit, so it returns in the same 8-bit encoding
    // it came in.
    return QString::fromLocal8Bit(Text);
}

// Ctrl+C on the list copies the whole list, not the one cell a tree copies.
class TCopyKey : public QObject {
public:
    // The picker is the filter's QObject parent, so Qt deletes the filter with the dialog.
    explicit TCopyKey(TQtCertificatePicker& Picker) : QObject(&Picker), Picker(Picker) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(Event)->matches(QKeySequence::Copy)) {
            QApplication::clipboard()->setText(Picker.CopiedText());
            // Returning true swallows the key press, so the tree's own single-cell copy never
            // runs.
            return true;
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    TQtCertificatePicker& Picker;
};
} // namespace

QString TQtCertificatePicker::Caption() {
    return QStringLiteral("Certificate store");
}

// Empty when the certificate can sign; an expired one that is not for code signing gives "expired,
// not for code signing".
QString TQtCertificatePicker::Unusable(const TStoreCertificate& Certificate) {
    QStringList Reasons;
    if (Certificate.Expired)
        Reasons << QStringLiteral("expired");
    if (Certificate.NotYetValid)
        Reasons << QStringLiteral("not yet valid");
    if (!Certificate.CodeSigning)
        Reasons << QStringLiteral("not for code signing");
    return Reasons.join(QStringLiteral(", "));
}

TQtCertificatePicker::TQtCertificatePicker(const std::vector<TStoreCertificate>& Certificates,
                                           QWidget* Parent)
    : QDialog(Parent) {
    setWindowTitle(Caption());
    setModal(true);

    List = new QTreeWidget(this);
    List->setColumnCount(4);
    List->setHeaderLabels({QStringLiteral("Subject"), QStringLiteral("Issuer"),
                           QStringLiteral("Valid until"), QStringLiteral("Thumbprint")});
    List->setRootIsDecorated(false);
    List->setUniformRowHeights(true);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setAllColumnsShowFocus(true);
    List->installEventFilter(new TCopyKey(*this));

    QTreeWidgetItem* First = nullptr;
    for (const TStoreCertificate& Certificate : Certificates) {
        const QString Why = Unusable(Certificate);
        QString Subject = FromText(Certificate.Subject);
        // The reasons are added to the visible subject only; the stored thumbprint is unaffected.
        if (!Why.isEmpty())
            Subject += QStringLiteral(" (") + Why + u')';
        auto* Item = new QTreeWidgetItem(List, {Subject, FromText(Certificate.Issuer),
                                                FromText(Certificate.ValidUntil),
                                                FromText(Certificate.Thumbprint)});
        Item->setData(0, ThumbprintRole, FromText(Certificate.Thumbprint));
        Item->setData(0, UsableRole, Why.isEmpty());
        if (Why.isEmpty()) {
            if (!First)
                First = Item;
            continue;
        }
        // Greyed, and passed over by the mouse and the arrow keys alike.
        Item->setFlags(Item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        for (int Column = 0; Column < List->columnCount(); ++Column)
            Item->setToolTip(Column, QStringLiteral("Cannot sign code: ") + Why);
    }
    for (int Column = 0; Column < List->columnCount(); ++Column)
        List->resizeColumnToContents(Column);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // currentItem may be null, unusable or unselected; Choose rejects each of these, so OK then
    // does nothing.
    connect(Buttons, &QDialogButtonBox::accepted, this, [this] { Choose(List->currentItem()); });
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(List, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* Item) { Choose(Item); });
    connect(List, &QTreeWidget::itemSelectionChanged, this,
            &TQtCertificatePicker::SelectionChanged);

    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(List);
    Layout->addWidget(Buttons);
    // At least 560 wide, or the columns' total width plus 40 when that is wider.
    resize(std::max(560, List->header()->length() + 40), 260);

    // Enter at once takes the first certificate that can sign.
    if (First) {
        List->setCurrentItem(First);
        First->setSelected(true);
    }
    // With no usable row no selection signal fires, so this direct call is what disables OK at the
    // start.
    SelectionChanged();
    List->setFocus();
}

bool TQtCertificatePicker::Choosable(const QTreeWidgetItem* Item) const {
    // The current item can stay current while deselected, so selection is checked too, and OK
    // never takes a row that is not highlighted.
    return Item && Item->data(0, UsableRole).toBool() && Item->isSelected();
}

void TQtCertificatePicker::SelectionChanged() {
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(Choosable(List->currentItem()));
}

void TQtCertificatePicker::Choose(QTreeWidgetItem* Item) {
    if (!Choosable(Item))
        return;
    // Result is written only here, just before accept, so a cancel leaves it untouched.
    Result = Item->data(0, ThumbprintRole).toString().toLocal8Bit().toStdString();
    accept();
}

QString TQtCertificatePicker::CopiedText() const {
    QStringList Lines;
    QStringList Titles;
    for (int Column = 0; Column < List->columnCount(); ++Column)
        Titles << List->headerItem()->text(Column);
    Lines << Titles.join(u'\t');
    for (int Row = 0; Row < List->topLevelItemCount(); ++Row) {
        const QTreeWidgetItem* Item = List->topLevelItem(Row);
        QStringList Cells;
        for (int Column = 0; Column < List->columnCount(); ++Column)
            Cells << Item->text(Column);
        Lines << Cells.join(u'\t');
    }
    // A header line of the column titles, then one line per row, each ending in a newline.
    return Lines.join(u'\n') + u'\n';
}
