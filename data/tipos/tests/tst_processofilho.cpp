// Programs started by the program hold none of its files, and what it learns of their end.
#include "ProcessoFilho.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The descriptors a running process holds, as numbers.
QStringList descritores(qint64 pid) {
    QStringList numeros = QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                              .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    std::sort(numeros.begin(), numeros.end());
    return numeros;
}

// The descriptors of a program started in each way, read from outside while it runs.
QStringList descritoresDoFilho(bool destacado, const QTemporaryDir &pasta) {
    if (!destacado) {
        QProcess auxiliar;
        auxiliar.setChildProcessModifier(&ProcessoFilho::fecharHerdadosAoExecutar);
        auxiliar.start(QStringLiteral("sleep"), {QStringLiteral("infinity")});
        if (!auxiliar.waitForStarted(30000))
            return {QStringLiteral("não iniciou")};
        const QStringList numeros = descritores(auxiliar.processId());
        auxiliar.kill();
        auxiliar.waitForFinished();
        return numeros;
    }
    // A detached program tells its number through a file, then becomes what is looked at.
    const QString numero = pasta.filePath(QStringLiteral("processo"));
    if (!ProcessoFilho::iniciarDestacado(QStringLiteral("sh"),
                                         {QStringLiteral("-c"),
                                          QStringLiteral("echo $$ > \"$0\"; exec sleep infinity"),
                                          numero}))
        return {QStringLiteral("não iniciou")};
    qint64 pid = 0;
    const bool rodando = QTest::qWaitFor(
        [&] {
            QFile f(numero);
            if (pid == 0 && f.open(QIODevice::ReadOnly))
                pid = f.readAll().trimmed().toLongLong();
            QFile nome(QStringLiteral("/proc/%1/comm").arg(pid));
            return pid > 0 && nome.open(QIODevice::ReadOnly) && nome.readAll() == "sleep\n";
        },
        30000);
    if (!rodando)
        return {QStringLiteral("não rodou")};
    const QStringList numeros = descritores(pid);
    ::kill(pid_t(pid), SIGKILL);
    return numeros;
}

} // namespace

class TstProcessoFilho : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void semDescritoresHerdados_data();
    void semDescritoresHerdados();
    void fimContado_data();
    void fimContado();
    void programaInexistente();
};

void TstProcessoFilho::semDescritoresHerdados_data() {
    QTest::addColumn<bool>("destacado");
    QTest::newRow("the backup helper (QProcess, its channels piped)") << false;
    QTest::newRow("an opener or calculator (detached)") << true;
}

// The engine opens the database and its locks without close-on-exec, as this test opens its
// file: the child holds only its three standard channels all the same.
void TstProcessoFilho::semDescritoresHerdados() {
    QFETCH(bool, destacado);
    QTemporaryDir pasta;
    const QByteArray banco = QFile::encodeName(pasta.filePath(QStringLiteral("DADOS.GDB")));
    const int aberto = ::open(banco.constData(), O_RDWR | O_CREAT, 0600);
    QVERIFY(aberto > 2);
    QVERIFY(!(::fcntl(aberto, F_GETFD) & FD_CLOEXEC));
    const QStringList descritores = descritoresDoFilho(destacado, pasta);
    ::close(aberto);
    QCOMPARE(descritores, QStringList({"0", "1", "2"}));
}

void TstProcessoFilho::fimContado_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("deuCerto");
    QTest::newRow("status 0") << "exit 0" << true;
    QTest::newRow("status 3 (xdg-open: no browser)") << "exit 3" << false;
    QTest::newRow("killed") << "kill -9 $$" << false;
}

void TstProcessoFilho::fimContado() {
    QFETCH(QString, script);
    QFETCH(bool, deuCerto);
    QList<bool> fins;
    QVERIFY(ProcessoFilho::iniciarDestacado(QStringLiteral("sh"), {QStringLiteral("-c"), script},
                                            [&](bool certo) { fins << certo; }));
    QTRY_COMPARE_WITH_TIMEOUT(fins.size(), 1, 30000);
    QCOMPARE(fins.first(), deuCerto);
    // Told once, however long the event loop goes on.
    QCoreApplication::processEvents();
    QCOMPARE(fins.size(), 1);
}

void TstProcessoFilho::programaInexistente() {
    bool chamado = false;
    QVERIFY(!ProcessoFilho::iniciarDestacado(QStringLiteral("talvano-programa-que-nao-existe"), {},
                                             [&](bool) { chamado = true; }));
    QCoreApplication::processEvents();
    QVERIFY(!chamado);
}

QTEST_GUILESS_MAIN(TstProcessoFilho)
#include "tst_processofilho.moc"
