#pragma once
// The desktop's opener (xdg-open) in place for a test: a script first on the PATH that notes
// every address it is given and ends with the status the test chooses (3: no browser found),
// or, as a browser the user leaves open, stays running.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class NavegadorFalso {
public:
    // The status an opener that stays running never gives.
    static constexpr int fica = -1;

    explicit NavegadorFalso(int status = 0) : m_path(qgetenv("PATH")) {
        QFile script(m_pasta.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/abertos\"\n");
        // Staying, it becomes a program that holds what the opener was given and nothing more.
        if (status == fica)
            script.write("echo $$ > \"$(dirname \"$0\")/processo\"\nexec sleep infinity\n");
        else
            script.write("exit " + QByteArray::number(status) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_pasta.path()) + ':' + m_path);
    }
    ~NavegadorFalso() { qputenv("PATH", m_path); }

    // The addresses opened so far, waiting a moment for the first.
    QList<QUrl> abertos() const {
        const QString registro = m_pasta.filePath(QStringLiteral("abertos"));
        [[maybe_unused]] const bool chegou =
            QTest::qWaitFor([&] { return QFile::exists(registro); }, 5000);
        QTest::qWait(100);
        QFile f(registro);
        QList<QUrl> urls;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &linha : f.readAll().split('\n'))
                if (!linha.isEmpty())
                    urls << QUrl(QString::fromUtf8(linha));
        return urls;
    }

    // The process of an opener that stays, once it runs as the browser; 0 when none came.
    qint64 processo() const {
        const QString registro = m_pasta.filePath(QStringLiteral("processo"));
        qint64 pid = 0;
        [[maybe_unused]] const bool chegou = QTest::qWaitFor(
            [&] {
                QFile f(registro);
                if (!f.open(QIODevice::ReadOnly))
                    return false;
                pid = f.readAll().trimmed().toLongLong();
                QFile nome(QStringLiteral("/proc/%1/comm").arg(pid));
                return pid > 0 && nome.open(QIODevice::ReadOnly) && nome.readAll() == "sleep\n";
            },
            30000);
        return pid;
    }

private:
    QTemporaryDir m_pasta;
    QByteArray m_path;
};
