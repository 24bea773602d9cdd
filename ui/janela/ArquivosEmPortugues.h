#pragma once
#include <QIdentityProxyModel>

// Qt's own file dialog writes each file's size, kind and date in the machine's locale, whatever
// the program's ("10.5 KiB", "Folder", "pdf File", "12 Dec 2026"). Over the dialog's file model
// these columns read as the rest of the program writes them: "10,5 kB", "Pasta", "Arquivo PDF",
// "12/12/2026 12:54".
class ArquivosEmPortugues : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &indice, int papel) const override;

    // Every file dialog of the application drawn by Qt itself shows its files through one.
    static void instalarNosDialogos();
};
