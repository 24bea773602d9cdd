// Qt's own file dialog lists sizes, kinds and dates as the program writes them, whatever the
// machine's locale.
#include "Aplicacao.h"

#include <QAbstractProxyModel>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QtWidgets/QFileDialog>

class TstDialogoArquivos : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The tests run in the C locale, where Qt's file model writes "Dec" and "Folder".
        Aplicacao::prepararAmbiente();
    }

    void colunasEmPortugues() {
        QTemporaryDir pasta;
        // The folder row checks that a directory shows an empty size and the kind "Pasta".
        QVERIFY(QDir(pasta.path()).mkdir(QStringLiteral("Cópias")));
        // A fixed modification time lets the date column be compared exactly.
        const QDateTime quando(QDate(2026, 12, 12), QTime(12, 54));
        const auto criar = [&](const QString &nome, qint64 tamanho) {
            QFile arquivo(pasta.filePath(nome));
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            QVERIFY(arquivo.resize(tamanho));
            QVERIFY(arquivo.setFileTime(quando, QFileDevice::FileModificationTime));
        };
        // 10752 bytes is 10.5 × 1024, which Qt would write "10.5 KiB" and the program writes "10,5
        // kB".
        criar(QStringLiteral("recibo.pdf"), 10752);
        // With no extension the kind is plain "Arquivo", and a size under 1024 stays in bytes.
        criar(QStringLiteral("LEIAME"), 3);

        QFileDialog dialogo(nullptr, QStringLiteral("Abrir"), pasta.path());
        // A native dialog would not show its files through Qt's file model or proxy, so the reads
        // below need Qt's own.
        dialogo.setOption(QFileDialog::DontUseNativeDialog);
        dialogo.show();
        const QAbstractProxyModel *visto = dialogo.proxyModel();
        QVERIFY(visto);
        auto *arquivos = qobject_cast<QFileSystemModel *>(visto->sourceModel());
        QVERIFY(arquivos);
        // A row is found in the file model by path, then mapped through the dialog's proxy to read
        // what the view shows.
        const auto linha = [&](const QString &nome, int coluna) {
            const QModelIndex i = arquivos->index(pasta.filePath(nome), coluna);
            return visto->mapFromSource(i).data().toString();
        };
        // The file model lists the folder in the background, so this waits until the row is there
        // before the plain comparisons below.
        QTRY_COMPARE(linha(QStringLiteral("recibo.pdf"), 3), QStringLiteral("12/12/2026 12:54"));

        struct Caso {
            const char *nome;
            const char *tamanho, *tipo;
        };
        for (const Caso &c : {Caso{"recibo.pdf", "10,5 kB", "Arquivo PDF"},
                              Caso{"LEIAME", "3 bytes", "Arquivo"}, Caso{"Cópias", "", "Pasta"}}) {
            const QString nome = QString::fromUtf8(c.nome);
            QCOMPARE(linha(nome, 1), QString::fromUtf8(c.tamanho));
            QCOMPARE(linha(nome, 2), QString::fromUtf8(c.tipo));
        }
        // The name column passes through unchanged.
        QCOMPARE(linha(QStringLiteral("recibo.pdf"), 0), QStringLiteral("recibo.pdf"));
    }
};

QTEST_MAIN(TstDialogoArquivos)
#include "tst_dialogoarquivos.moc"
