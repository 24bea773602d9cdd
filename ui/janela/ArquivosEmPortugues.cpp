/*
 * Puts the size, kind and date columns of file dialogs into Brazilian Portuguese.
 * `instalarNosDialogos` sets, once per application object, an event filter that watches every
 * object's Show event. When a QFileDialog is first shown, the filter gives it an
 * ArquivosEmPortugues identity proxy and widens the kind and date columns. From then on `data`
 * rewrites the display text of columns 1 to 3 from the file system model's file info. Dialogs the
 * desktop draws refuse the proxy, which is then deleted at once.
 */
#include "ArquivosEmPortugues.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileSystemModel>
#include <QLocale>
#include <QPointer>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeView>
#include <algorithm>

namespace {

// These match QFileSystemModel's column order (0 name, 1 size, 2 kind, 3 date modified), which
// `data` relies on.
enum Coluna { Tamanho = 1, Tipo = 2, Data = 3 };

// Gives each file dialog its proxy when it is first shown: by then the dialog knows whether
// Qt draws it.
class Instalador : public QObject {
public:
    using QObject::QObject;
    // Always returns false, so the Show still reaches the dialog; the proxy-type check keeps a
    // dialog shown again from getting a second proxy.
    bool eventFilter(QObject *objeto, QEvent *evento) override {
        if (evento->type() == QEvent::Show)
            if (auto *dialogo = qobject_cast<QFileDialog *>(objeto);
                dialogo && !qobject_cast<ArquivosEmPortugues *>(dialogo->proxyModel()))
                colocar(dialogo);
        return false;
    }

private:
    static void colocar(QFileDialog *dialogo) {
        // Parented to the dialog, so it goes away with it.
        auto *proxy = new ArquivosEmPortugues(dialogo);
        dialogo->setProxyModel(proxy);
        if (dialogo->proxyModel() != proxy) { // the desktop's own dialog: no model to go over
            delete proxy;
            return;
        }
        // The kind and date columns open wide enough for their titles and what they hold.
        if (auto *lista = dialogo->findChild<QTreeView *>(QStringLiteral("treeView"))) {
            QHeaderView *titulos = lista->header();
            // The header's margin on both sides, plus 8 pixels of slack.
            const int margens = 2 * lista->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
            const auto alargar = [&](int coluna, const QString &maisLongo) {
                if (titulos->count() <= coluna)
                    return;
                const QString titulo =
                    titulos->model()->headerData(coluna, Qt::Horizontal).toString();
                // The width is the larger of the title and the longest expected value, plus
                // margins; a column already wider is left as it is.
                const int largura = std::max(titulos->fontMetrics().horizontalAdvance(titulo),
                                             lista->fontMetrics().horizontalAdvance(maisLongo)) +
                                    margens;
                if (titulos->sectionSize(coluna) < largura)
                    titulos->resizeSection(coluna, largura);
            };
            // The samples are about as long as the longest kind text and every date `data`
            // produces.
            alargar(Tipo, QStringLiteral("Arquivo JPEG"));
            alargar(Data, QStringLiteral("00/00/0000 00:00"));
        }
    }
};

} // namespace

// Only the display text of columns 1 to 3 over a QFileSystemModel is rewritten; every other role,
// column or source passes through unchanged.
QVariant ArquivosEmPortugues::data(const QModelIndex &indice, int papel) const {
    const auto *arquivos = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (papel != Qt::DisplayRole || !arquivos || indice.column() < Tamanho ||
        indice.column() > Data)
        return QIdentityProxyModel::data(indice, papel);
    // Built once and fixed to Brazil, so the formats do not follow the default locale.
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    const QModelIndex origem = mapToSource(indice);
    const QFileInfo info = arquivos->fileInfo(origem);
    switch (indice.column()) {
    case Tamanho:
        // Folders show no size; files use 1024-based units with one decimal, e.g. 1536 bytes gives
        // "1,5 KB".
        return info.isDir()
                   ? QString()
                   : brasil.formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
    case Tipo:
        if (info.isDir())
            return QStringLiteral("Pasta");
        // For example, foto.jpg gives "Arquivo JPG"; a name with no suffix gives plain "Arquivo".
        return info.suffix().isEmpty() ? QStringLiteral("Arquivo")
                                       : QStringLiteral("Arquivo ") + info.suffix().toUpper();
    // The range check above leaves only the date column here.
    default:
        return brasil.toString(arquivos->lastModified(origem), QStringLiteral("dd/MM/yyyy HH:mm"));
    }
}

void ArquivosEmPortugues::instalarNosDialogos() {
    // Kept by the application object, so a test that makes a new one installs again.
    static QPointer<Instalador> instalado;
    QCoreApplication *aplicacao = QCoreApplication::instance();
    if (!aplicacao || instalado)
        return;
    // Parented to the application, so deleting the application deletes the filter and clears the
    // QPointer.
    instalado = new Instalador(aplicacao);
    aplicacao->installEventFilter(instalado);
}
