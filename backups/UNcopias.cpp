/*
 * A window that lists the backups of one database, makes a new one, restores the selected one and
 * sets the folder backups go to. Each refresh and action builds a fresh Copias from m_banco and
 * the folder saved in PreferenciasCopias, so a folder change takes effect at once. Backups and
 * restores run on a thread through emSegundoPlano, whose progress dialog keeps the window
 * answering and whose Cancelar goes to ProcessoAuxiliar::interromper. Both actions first pass
 * through bancoLivre, which refuses while the database is open in the program.
 */
#include "UNcopias.h"

#include "Avisador.h"
#include "Copias.h"
#include "ErroSistema.h"
#include "FimPorSinal.h"
#include "PreferenciasCopias.h"
#include "ProcessoAuxiliar.h"
#include "Protegido.h"
#include "ui_UNcopias.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

QString nativo(const QString &caminho) {
    return QDir::toNativeSeparators(caminho);
}

// Built once, on first use, and shared by every refresh of the table.
const QLocale &brasil() {
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br;
}

} // namespace

TFRcopias::TFRcopias(const QString &banco, QWidget *parent)
    : JanelaFixa(parent), m_ui(new Ui::TFRcopias), m_banco(QFileInfo(banco).absoluteFilePath()) {
    m_ui->setupUi(this);
    fixarJanela(this, BotoesTitulo::MinimizarEFechar);
    m_ui->LBbanco->setText(QStringLiteral("Banco de dados: %1").arg(nativo(m_banco)));
    QTableWidget *g = m_ui->Gcopias;
    g->setColumnCount(5);
    g->setHorizontalHeaderLabels({QStringLiteral("Feita em"), QStringLiteral("Arquivo"),
                                  QStringLiteral("Tamanho"), QStringLiteral("Verificação"),
                                  QStringLiteral("Conteúdo")});
    // Widths only for the first four columns; the fifth, the counts, takes the rest through the
    // stretch below.
    const int larguras[] = {110, 200, 70, 110};
    for (int i = 0; i < 4; ++i)
        g->setColumnWidth(i, larguras[i]);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->hide();
    ligar(m_ui->BTfazer, &QPushButton::clicked, this, &TFRcopias::BTfazerClick);
    ligar(m_ui->BTrestaurar, &QPushButton::clicked, this, &TFRcopias::BTrestaurarClick);
    ligar(m_ui->BTescolher, &QPushButton::clicked, this, &TFRcopias::BTescolherClick);
    ligar(m_ui->BTpadrao, &QPushButton::clicked, this, &TFRcopias::BTpadraoClick);
    connect(m_ui->BTfechar, &QPushButton::clicked, this, &QDialog::close);
}

TFRcopias::~TFRcopias() {}

// A new Copias on each call, so the folder chosen a moment ago is the one used.
Copias TFRcopias::copias() const {
    return Copias(m_banco, PreferenciasCopias::pastaEscolhida());
}

void TFRcopias::showEvent(QShowEvent *evento) {
    JanelaFixa::showEvent(evento);
    // The list, warnings and buttons are rebuilt every time the window is shown.
    protegido([this] { atualizar(); });
}

void TFRcopias::atualizar() {
    const Copias c = copias();
    m_ui->EDpasta->setText(nativo(c.pasta()));
    QStringList avisos;
    if (c.pastaEscolhidaFaltando())
        avisos << QStringLiteral("A pasta escolhida, %1, não está disponível (um pendrive ou disco "
                                 "fora do lugar?): as cópias vão para a pasta padrão.")
                      .arg(nativo(PreferenciasCopias::pastaEscolhida()));
    // All warnings are joined into one label line. Fazer needs a database that exists and is not
    // in use. Restaurar needs only the latter, since restoring is how a missing database is
    // brought back.
    const bool emUso = c.bancoEmUso();
    if (emUso)
        avisos << QStringLiteral("O Talvano está aberto: feche-o para fazer ou restaurar cópias.");
    if (!QFileInfo::exists(m_banco))
        avisos << QStringLiteral("O banco de dados não existe: só é possível restaurar uma cópia.");
    m_ui->LBaviso->setText(avisos.join(u' '));
    m_ui->BTfazer->setEnabled(!emUso && QFileInfo::exists(m_banco));
    m_ui->BTrestaurar->setEnabled(!emUso);

    const QList<Copias::Item> itens = c.listar();
    QTableWidget *g = m_ui->Gcopias;
    g->setRowCount(int(itens.size()));
    for (int i = 0; i < itens.size(); ++i) {
        const Copias::Item &item = itens[i];
        const QString verificacao =
            item.estado == Copias::Item::Verificada ? QStringLiteral("verificada")
            : item.estado == Copias::Item::Falhou   ? QStringLiteral("FALHOU")
                                                    : QStringLiteral("sem registro");
        const QStringList celulas{
            brasil().toString(item.quando, QStringLiteral("dd/MM/yyyy HH:mm")),
            QFileInfo(item.arquivo).fileName(),
            brasil().formattedDataSize(item.tamanho, 1, QLocale::DataSizeTraditionalFormat),
            verificacao, item.detalhe};
        for (int k = 0; k < celulas.size(); ++k) {
            auto *celula = new QTableWidgetItem(celulas[k]);
            // Every cell carries the backup's full path, so BTrestaurarClick finds the file
            // whichever cell of the row is current.
            celula->setData(Qt::UserRole, item.arquivo);
            celula->setToolTip(celulas[k]);
            if (k == 3 && item.estado == Copias::Item::Falhou)
                celula->setForeground(QColor(0x80, 0, 0));
            g->setItem(i, k, celula);
        }
    }
    // The counts wrap in their column: each row takes the lines its counts need.
    g->resizeRowsToContents();
    // A row is selected only when none is current, so a refresh keeps the user's choice.
    if (!itens.isEmpty() && g->currentRow() < 0)
        g->selectRow(0);
}

// Refreshing first makes the warning label and disabled buttons match the message that follows.
bool TFRcopias::bancoLivre() {
    if (!copias().bancoEmUso())
        return true;
    atualizar();
    Avisador::atual().mensagem(QStringLiteral("O Talvano está aberto com este banco de dados. "
                                              "Feche o programa e tente de novo."));
    return false;
}

// Runs trabalho on a thread while a local event loop keeps the window painting, polled every 50
// ms. Returns false only when the work threw after a cancel or a signal. Any other exception is
// rethrown here on the window's thread. Work that finishes despite a late cancel returns true.
bool TFRcopias::emSegundoPlano(const QString &texto, const std::function<void()> &trabalho) {
    std::exception_ptr falha;
    std::atomic<bool> fim = false;
    // retomar is called before the thread starts and again after it ends, bracketing any
    // interromper issued during this run.
    ProcessoAuxiliar::retomar();
    // The lambda uses falha, fim and trabalho by reference; fio.join() below runs before they
    // leave scope, which that depends on.
    std::thread fio([&] {
        try {
            trabalho();
        } catch (...) {
            falha = std::current_exception();
        }
        fim = true;
    });
    // A range of 0 to 0 makes a busy indicator. The 300 ms minimum keeps quick jobs from flashing
    // a dialog.
    QProgressDialog progresso(texto, QStringLiteral("Cancelar"), 0, 0, this);
    progresso.setWindowTitle(windowTitle());
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(300);
    progresso.setValue(0); // starts the count to its showing
    bool cancelado = false;
    // The window answers while the work goes on.
    QEventLoop laco;
    QTimer vigia;
    connect(&vigia, &QTimer::timeout, &laco, [&] {
        // cancelado ensures interromper is called once, however many ticks see the dialog
        // canceled.
        if (!cancelado && progresso.wasCanceled()) {
            cancelado = true;
            ProcessoAuxiliar::interromper();
        }
        if (fim)
            laco.quit();
    });
    vigia.start(50);
    laco.exec();
    // The loop quits only after fim is set, so this join does not block the window.
    fio.join();
    progresso.reset();
    ProcessoAuxiliar::retomar();
    if (falha) {
        // A signal ending the program stops the work as Cancelar does.
        if (cancelado || FimPorSinal::recebido())
            return false;
        std::rethrow_exception(falha);
    }
    return true;
}

void TFRcopias::BTfazerClick() {
    if (!bancoLivre())
        return;
    Copias c = copias();
    const QString arquivo = c.arquivoDoDia(QDate::currentDate());
    Copias::Resultado r;
    // Same steps as the command line's day backup: the day's file, then rotation keeping 30, both
    // on the worker thread. r is read only after emSegundoPlano returns true.
    if (!emSegundoPlano(QStringLiteral("Fazendo e verificando a cópia de segurança..."), [&] {
            r = c.fazer(arquivo);
            c.girar(30, r.arquivo);
        })) {
        m_ui->LBstatus->setText(QStringLiteral("Cópia cancelada: nada foi gravado."));
        atualizar();
        return;
    }
    atualizar();
    if (r.verificada) {
        // The folder is shown above: the file's name keeps the line within the window.
        m_ui->LBstatus->setText(QStringLiteral("Cópia gravada e verificada: %1 (%2).")
                                    .arg(QFileInfo(r.arquivo).fileName(), r.contagem.descrever()));
        Avisador::atual().mensagem(
            QStringLiteral("A cópia de segurança foi gravada e verificada em %1.\n\nConferido: "
                           "%2.")
                .arg(nativo(r.arquivo), r.contagem.descrever()));
    } else {
        m_ui->LBstatus->setText(QStringLiteral("A cópia não passou na verificação."));
        Avisador::atual().erro(QStringLiteral("A cópia de segurança foi gravada, mas não passou na "
                                              "verificação e foi guardada como %1.\n\nMotivo: %2")
                                   .arg(nativo(r.arquivo), r.motivo));
    }
}

void TFRcopias::BTrestaurarClick() {
    if (!bancoLivre())
        return;
    QString arquivo;
    // The file comes from the current row. With no row, a file dialog filtered to .fbk opens in
    // the backup folder, and cancelling it returns an empty name, which ends here.
    if (const QTableWidgetItem *item = m_ui->Gcopias->currentItem())
        arquivo = item->data(Qt::UserRole).toString();
    if (arquivo.isEmpty())
        arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Restaurar cópia de segurança"),
                                               copias().pasta(),
                                               QStringLiteral("Cópias de segurança (*.fbk)"));
    if (arquivo.isEmpty())
        return;
    // Computed here only to name the set-aside file in the question.
    const QString guardado = copias().nomeDoGuardado(QDateTime::currentDateTime());
    const QString pergunta =
        QFileInfo::exists(m_banco)
            ? QStringLiteral("O banco de dados %1 será substituído pela cópia %2.\n\nO banco atual "
                             "não será apagado: ficará guardado na mesma pasta como %3.\n\nDeseja "
                             "restaurar a cópia?")
                  .arg(nativo(m_banco), nativo(arquivo), guardado)
            : QStringLiteral("A cópia %1 será restaurada como o banco de dados %2.\n\nDeseja "
                             "restaurar a cópia?")
                  .arg(nativo(arquivo), nativo(m_banco));
    // Declining the question leaves everything untouched.
    if (!Avisador::atual().pergunta(pergunta))
        return;
    Copias c = copias();
    Copias::Restauracao r;
    if (!emSegundoPlano(QStringLiteral("Restaurando e verificando a cópia..."),
                        [&] { r = c.restaurar(arquivo); })) {
        m_ui->LBstatus->setText(
            QStringLiteral("Restauração cancelada: o banco de dados continua como estava."));
        atualizar();
        return;
    }
    atualizar();
    m_ui->LBstatus->setText(QStringLiteral("Cópia restaurada: %1.").arg(r.contagem.descrever()));
    // The extra paragraph appears only when a previous database was set aside; r.guardado is empty
    // otherwise.
    Avisador::atual().mensagem(
        QStringLiteral("A cópia %1 foi restaurada em %2 (%3).%4")
            .arg(nativo(arquivo), nativo(m_banco), r.contagem.descrever(),
                 r.guardado.isEmpty()
                     ? QString()
                     : QStringLiteral("\n\nO banco de dados anterior foi guardado como %1.")
                           .arg(nativo(r.guardado))));
}

void TFRcopias::BTescolherClick() {
    const QString pasta = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Pasta das cópias de segurança"), copias().pasta());
    // The dialog returns an empty string when cancelled, and the folder then stays as it was.
    if (!pasta.isEmpty())
        mudarPasta(pasta);
}

void TFRcopias::BTpadraoClick() {
    // An empty choice returns to the default folder, since Copias::pasta() falls back to
    // pastaPadrao() when the chosen folder is empty.
    mudarPasta({});
}

void TFRcopias::mudarPasta(const QString &pasta) {
    PreferenciasCopias::escolherPasta(pasta);
    atualizar();
    // The folder shown comes from a fresh Copias. If the chosen folder is not there, this names
    // the default folder the backups will actually use.
    m_ui->LBstatus->setText(
        QStringLiteral("As próximas cópias vão para %1.").arg(nativo(copias().pasta())));
}
