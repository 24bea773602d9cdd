#include "ProcessoFilho.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// How often a kernel without process descriptors is asked whether a child has ended.
constexpr int msEntrePerguntas = 250;

// Reaps a child once it ends and tells. It belongs to the application: when the application
// goes first, the child is left running and its end is told to nobody.
class Vigia : public QObject {
public:
    // A descriptor of the child that becomes readable when it ends (the system call itself:
    // the C library's header for it on Debian 12 cannot be used from C++).
    Vigia(pid_t pid, ProcessoFilho::AoTerminar aoTerminar, QObject *aplicacao)
        : QObject(aplicacao), m_pid(pid), m_aoTerminar(std::move(aoTerminar)),
          m_descritor(int(::syscall(SYS_pidfd_open, pid, 0))) {
        if (m_descritor >= 0) {
            m_aviso = new QSocketNotifier(m_descritor, QSocketNotifier::Read, this);
            connect(m_aviso, &QSocketNotifier::activated, this, [this] { conferir(); });
        } else {
            // A kernel without process descriptors is asked now and then.
            m_relogio = new QTimer(this);
            connect(m_relogio, &QTimer::timeout, this, [this] { conferir(); });
            m_relogio->start(msEntrePerguntas);
        }
    }
    ~Vigia() override {
        if (m_descritor >= 0)
            ::close(m_descritor);
    }

private:
    void conferir() {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == 0 || (r < 0 && errno == EINTR))
            return;
        // Quiet before the news: a message box it opens runs an event loop of its own.
        if (m_aviso)
            m_aviso->setEnabled(false);
        if (m_relogio)
            m_relogio->stop();
        // A child someone else reaped has ended too, with nothing known against it.
        const bool deuCerto = r < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const ProcessoFilho::AoTerminar aoTerminar = std::move(m_aoTerminar);
        deleteLater();
        if (aoTerminar)
            aoTerminar(deuCerto);
    }

    pid_t m_pid;
    ProcessoFilho::AoTerminar m_aoTerminar;
    int m_descritor;
    QSocketNotifier *m_aviso = nullptr;
    QTimer *m_relogio = nullptr;
};

} // namespace

namespace ProcessoFilho {

void fecharHerdadosAoExecutar() {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // A kernel older than 5.11: one by one, up to the process's limit.
    unsigned ate = 65536;
    rlimit limite{};
    if (::getrlimit(RLIMIT_NOFILE, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY)
        ate = unsigned(std::min<rlim_t>(limite.rlim_cur, rlim_t(1) << 20));
    for (unsigned fd = 3; fd < ate; ++fd)
        ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
}

bool iniciarDestacado(const QString &programa, const QStringList &argumentos,
                      AoTerminar aoTerminar) {
    const QString caminho = QStandardPaths::findExecutable(programa);
    if (caminho.isEmpty())
        return false;
    QList<QByteArray> textos{QFile::encodeName(caminho)};
    for (const QString &argumento : argumentos)
        textos << argumento.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &texto : textos)
        argv.push_back(texto.data());
    argv.push_back(nullptr);

    // The child is made with nothing of ours but the environment: its channels on /dev/null,
    // every other descriptor closed, signals as a fresh program has them, a session of its own
    // so that the end of ours (or a Ctrl+C in our terminal) does not reach it.
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&acoes, 3);
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    sigset_t nenhum, todos;
    sigemptyset(&nenhum);
    sigfillset(&todos);
    posix_spawnattr_setsigmask(&atributos, &nenhum);
    posix_spawnattr_setsigdefault(&atributos, &todos);
    posix_spawnattr_setflags(&atributos,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int erro = ::posix_spawn(&pid, argv.front(), &acoes, &atributos, argv.data(), environ);
    posix_spawnattr_destroy(&atributos);
    posix_spawn_file_actions_destroy(&acoes);
    if (erro != 0)
        return false;
    if (QCoreApplication::instance())
        new Vigia(pid, std::move(aoTerminar), QCoreApplication::instance());
    return true;
}

} // namespace ProcessoFilho
