/*
 * TFMain is the sale screen's Qt window: it builds every widget, owns the fiscal core, the item
 * lookup and the TMainVenda flow, and implements IMainTela so the flow draws through it. Keys
 * reach the flow through keyPressEvent and an event filter on the code field and the hidden limbo
 * field, and the clock timer ticks the flow. The core is given at construction, the widgets are
 * built, and only then is the flow created; FormShow runs once after the first show. On close or
 * destruction the flow is freed before the core it references. Font sizes follow the window size
 * and shrink further so the widest figure fits its box.
 */
#include "frontend/main/uMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "common/ports/ISistema.h"
#include "fiscal/produto/uProduto.h"
#include "fiscal/uEcf.h"
#include "frontend/common/uRecurso.h"
#include "frontend/dialogs/uConsulta.h"
#include "frontend/dialogs/uHelp.h"
#include "store/uDM.h"

using RegrasMain::TFiguraCaixa;

namespace {

// The fiscal core writes the running receipt, the paper picture and the busy
// label through these.
class TControlesMain : public ITelaVenda {
  public:
    // Holds a plain pointer to the window; the core writes through it, so the widgets it touches
    // must exist before the flow hands these controls over, which FormCreate ensures by building
    // them first.
    explicit TControlesMain(TFMain* w) : w_(w) {}
    void CupVndVisivel(bool v) override { w_->memCup->setVisible(v); }
    void CupVndAdiciona(const std::string& l) override {
        w_->memCup->appendPlainText(QString::fromStdString(l));
    }
    void CupVndLimpa() override { w_->memCup->clear(); }
    void SemPapVisivel(bool v) override { w_->imgErr_Pap->setVisible(v); }
    // Goes through FazMens so the message is painted at once, not at the next event loop pass.
    void LabMenTexto(const std::string& t) override { w_->FazMens(t); }
    void LabMenVisivel(bool v) override { w_->labMens->setVisible(v); }
    void MostraTexto(const std::string& t) override {
        // Modal over the window: the core's call waits here until Ok is pressed.
        QMessageBox caixa(w_);
        caixa.setWindowTitle(QStringLiteral("ZORBAL PDV"));
        caixa.setText(QString::fromStdString(t));
        // Label and value aligned by spaces.
        caixa.setStyleSheet(QStringLiteral("QLabel { font-family: monospace; }"));
        caixa.setStandardButtons(QMessageBox::Ok);
        caixa.exec();
    }

  private:
    TFMain* w_;
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The parent owns and deletes the label; the object name is what the stylesheet selectors and
// findChildren("titulo") match.
QLabel* Rot(QWidget* pai, const char* nome, Qt::Alignment al = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    l->setAlignment(al);
    return l;
}

// A status icon starts hidden; a missing picture leaves an empty pixmap instead of failing the
// window's construction.
QLabel* Icone(QWidget* pai, const char* nome, const char* figura, const QString& dica) {
    auto* l = Rot(pai, nome, Qt::AlignCenter);
    QPixmap p;
    try {
        CarregaRecursoPNG(figura, p);
    } catch (const ERecurso&) {
    }
    l->setPixmap(p.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    l->setToolTip(dica);
    l->setVisible(false);
    return l;
}

// On any resource failure the pixmap is left null; callers test isNull (MostraModo falls back to
// text, paintEvent skips).
void Carrega(bool png, const char* nome, QPixmap& p) {
    try {
        if (png)
            CarregaRecursoPNG(nome, p);
        else
            CarregaRecursoJPG(nome, p);
    } catch (const ERecurso&) {
        p = QPixmap();
    }
}

// Qt key -> the terminal's key code; 0 for keys the table does not name.
int CodigoTecla(int k) {
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return Tecla::F1 + (k - Qt::Key_F1);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    switch (k) {
        case Qt::Key_Escape:
            return Tecla::Escape;
        case Qt::Key_Alt:
            return Tecla::Alt;
        case Qt::Key_Control:
            return Tecla::Control;
        case Qt::Key_Shift:
            return Tecla::Shift;
        default:
            return 0;
    }
}

}  // namespace

// A null core throws before any widget is built; FormCreate may also throw, which fails the whole
// construction.
TFMain::TFMain(std::unique_ptr<TEcf> ecf, QWidget* parent) : QMainWindow(parent), FEcf(std::move(ecf)) {
    if (!FEcf) throw std::invalid_argument("Tela principal sem núcleo fiscal");
    setWindowTitle(kCaption);
    setObjectName("FMain");
    FormCreate();
}

// The flow goes first because it keeps references into the core; freeing the core first would
// leave them dangling while the flow is destroyed.
TFMain::~TFMain() {
    FVenda.reset();
    FEcf.reset();
}

// Pictures are loaded, then the three bands (top bar, middle, bottom) are laid out, and the flow
// is created last because its constructor gives TControlesMain to the core, which reaches these
// widgets.
void TFMain::FormCreate() {
    Carrega(true, "cxVazio", cxVazio);
    Carrega(true, "cxUsado", cxUsado);
    Carrega(true, "cxAtual", cxAtual);
    Carrega(false, "ZORBLG01", logo_);
    Carrega(false, "BLOQCAIXA", bloq_);
    // Optional background and client logo from the data folder; when absent, paintEvent draws
    // nothing and MostraModo uses the built-in logo.
    const QString fundo = Q(Caminhos::Dat() + "ZORBFUNDO.JPG");
    if (QFile::exists(fundo)) fundo_.load(fundo);
    const QString logoCli = Q(Caminhos::Dat() + "ZORBLGCLI.JPG");
    if (QFile::exists(logoCli)) logoCli_.load(logoCli);

    auto* central = new QWidget(this);
    central->setObjectName("fundo");
    setCentralWidget(central);
    setStyleSheet(
        "#FMain { background: #0d2a4a; }"
        "#barra { background: #081a30; border-bottom: 2px solid #2f6db0; }"
        "#barra QLabel { color: #ffffff; }"
        "#labMens { color: #ffe680; background: #081a30; padding: 4px 12px; }"
        "#labTrcAnt { color: #9fe6a0; }"
        "#panVnd { background: transparent; }"
        "#memCup { background: #fffef5; color: #111; border: 2px solid #2f6db0; }"
        "#edtCod { background: #ffffff; color: #0d2a4a; border: 3px solid #f2b632; border-radius: 6px; }"
        "#labMult { color: #f2b632; }"
        "#labDsc { color: #ffffff; background: #173d66; border-radius: 6px; padding: 6px 12px; }"
        "#caixaLinha QLabel, #caixaTotal QLabel { color: #ffffff; }"
        "#caixaLinha { background: #173d66; border-radius: 6px; }"
        "#caixaTotal { background: #08331b; border: 2px solid #3fbf6a; border-radius: 8px; }"
        "#labTot { color: #7dff9e; }"
        "#titulo { color: #a9c4e4; }");

    auto* raiz = new QVBoxLayout(central);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    // Top bar: terminal, operator, salesperson, status icons, cash boxes, clock.
    barra_ = new QFrame(central);
    barra_->setObjectName("barra");
    auto* hb = new QHBoxLayout(barra_);
    hb->setContentsMargins(12, 6, 12, 6);
    hb->setSpacing(14);
    labPDV = Rot(barra_, "labPDV");
    labUsu = Rot(barra_, "labUsu");
    imgVen = Rot(barra_, "imgVen");
    imgVen->setText(QString::fromUtf8("Vendedor:"));
    labVen = Rot(barra_, "labVen");
    imgVen->setVisible(false);
    labVen->setVisible(false);
    // The terminal and the operator always have room in the bar (their labels take no
    // room of their own from their texts, see below).
    hb->addWidget(labPDV);
    // Stretch 3 against the salesperson's 2: the operator's name gets the larger share of the
    // bar's spare room.
    hb->addWidget(labUsu, 3);
    hb->addWidget(imgVen);
    hb->addWidget(labVen, 2);
    hb->addStretch(1);
    imgErr_Pap = Icone(barra_, "imgErr_Pap", "Err_Pap", QString::fromUtf8("Impressora sem papel"));
    imgErr_Net = Icone(barra_, "imgErr_Net", "Err_Net",
                       QString::fromUtf8("Retaguarda não alcançada na última transferência"));
    imgFlt_Crg = Icone(barra_, "imgFlt_Crg", "Flt_Crg", QString::fromUtf8("Carga do dia não feita"));
    imgErr_Imp = Icone(barra_, "imgErr_Imp", "Err_Imp", QString::fromUtf8("Erro na impressora"));
    imgDspFsc = Icone(barra_, "imgDspFsc", "logoSAT", QString());
    img2Prc = Icone(barra_, "img2Prc", "prc2", QString::fromUtf8("Emissão dupla"));
    // How many NFC-e documents wait to be sent, beside the fiscal device's picture.
    labPendFsc = Rot(barra_, "labPendFsc", Qt::AlignCenter);
    labPendFsc->setVisible(false);
    // How many paid sales wait for their SAT or NFC-e document.
    labDocPnd = Rot(barra_, "labDocPnd", Qt::AlignCenter);
    labDocPnd->setStyleSheet("color: #ff6060;");
    labDocPnd->setVisible(false);
    for (QLabel* l :
         {imgErr_Pap, imgErr_Net, imgFlt_Crg, imgErr_Imp, imgDspFsc, labPendFsc, labDocPnd, img2Prc})
        hb->addWidget(l);
    // Four cash-box indicators, a picture above its number, all hidden until Caixas shows them.
    for (int i = 0; i < 4; ++i) {
        imgCx[i] = Rot(barra_, qPrintable(QString("imgCx%1").arg(i + 1)), Qt::AlignCenter);
        labCx[i] = Rot(barra_, qPrintable(QString("labCx%1").arg(i + 1)), Qt::AlignCenter);
        labCx[i]->setText(QString::number(i + 1));
        auto* v = new QVBoxLayout;
        v->setSpacing(0);
        v->addWidget(imgCx[i]);
        v->addWidget(labCx[i]);
        hb->addLayout(v);
        imgCx[i]->setVisible(false);
        labCx[i]->setVisible(false);
    }
    auto* relogio = new QVBoxLayout;
    relogio->setSpacing(0);
    labHora = Rot(barra_, "labHora", Qt::AlignRight | Qt::AlignVCenter);
    labData = Rot(barra_, "labData", Qt::AlignRight | Qt::AlignVCenter);
    relogio->addWidget(labHora);
    relogio->addWidget(labData);
    hb->addLayout(relogio);
    // A 1x1 field that can hold the focus when no visible field should; its key presses are
    // filtered like the code field's, so function keys still reach the flow.
    limbo = new QLineEdit(barra_);
    limbo->setObjectName("limbo");
    limbo->setFixedSize(1, 1);
    limbo->setStyleSheet("border: none; background: transparent;");
    hb->addWidget(limbo);
    raiz->addWidget(barra_);

    // Middle: the logo (modes 0 and 3) or the sales panel (mode 1).
    auto* meio = new QWidget(central);
    auto* gm = new QGridLayout(meio);
    gm->setContentsMargins(16, 12, 16, 8);
    // The logo and the sales panel share grid cell 0,0; MostraModo shows one of them at a time.
    imgLogo = Rot(meio, "imgLogo", Qt::AlignCenter);
    gm->addWidget(imgLogo, 0, 0);

    panVnd = new QWidget(meio);
    panVnd->setObjectName("panVnd");
    auto* hv = new QHBoxLayout(panVnd);
    hv->setContentsMargins(0, 0, 0, 0);
    hv->setSpacing(16);
    memCup = new QPlainTextEdit(panVnd);
    memCup->setObjectName("memCup");
    memCup->setReadOnly(true);
    // Without focus the receipt never takes keys away from the code field when clicked.
    memCup->setFocusPolicy(Qt::NoFocus);
    memCup->setLineWrapMode(QPlainTextEdit::NoWrap);
    hv->addWidget(memCup, 9);

    auto* dir = new QVBoxLayout;
    dir->setSpacing(10);
    auto* codigo = new QHBoxLayout;
    auto* tCod = Rot(panVnd, "titulo");
    tCod->setText(QString::fromUtf8("CÓDIGO"));
    labMult = Rot(panVnd, "labMult", Qt::AlignRight | Qt::AlignVCenter);
    edtCod = new QLineEdit(panVnd);
    edtCod->setObjectName("edtCod");
    // The same length sets the widest figure the field must fit in aplicaFontes.
    edtCod->setMaxLength(RegrasMain::kTamCodigo);
    edtCod->setAlignment(Qt::AlignCenter);
    codigo->addWidget(tCod);
    codigo->addWidget(labMult);
    codigo->addWidget(edtCod, 1);
    dir->addLayout(codigo);
    labDsc = Rot(panVnd, "labDsc", Qt::AlignCenter);
    labDsc->setWordWrap(true);
    dir->addWidget(labDsc);

    auto* linha = new QFrame(panVnd);
    linha->setObjectName("caixaLinha");
    auto* gl = new QGridLayout(linha);
    gl->setContentsMargins(12, 8, 12, 8);
    const char* titulos[] = {"QUANTIDADE", "PREÇO UNIT.", "TOTAL DO ÍTEM"};
    labQtd = Rot(linha, "labQtd", Qt::AlignCenter);
    labVnd = Rot(linha, "labVnd", Qt::AlignCenter);
    labSub = Rot(linha, "labSub", Qt::AlignCenter);
    QLabel* valores[] = {labQtd, labVnd, labSub};
    for (int i = 0; i < 3; ++i) {
        auto* t = Rot(linha, "titulo", Qt::AlignCenter);
        t->setText(QString::fromUtf8(titulos[i]));
        gl->addWidget(t, 0, i);
        gl->addWidget(valores[i], 1, i);
    }
    dir->addWidget(linha);
    dir->addStretch(1);

    painelTot_ = new QFrame(panVnd);
    painelTot_->setObjectName("caixaTotal");
    auto* gt = new QGridLayout(painelTot_);
    gt->setContentsMargins(16, 10, 16, 10);
    auto* tTot = Rot(painelTot_, "titulo");
    tTot->setText("TOTAL R$");
    auto* tIte = Rot(painelTot_, "titulo", Qt::AlignRight | Qt::AlignVCenter);
    tIte->setText(QString::fromUtf8("ÍTENS"));
    labTot = Rot(painelTot_, "labTot", Qt::AlignRight | Qt::AlignVCenter);
    labQtdIte = Rot(painelTot_, "labQtdIte", Qt::AlignRight | Qt::AlignVCenter);
    gt->addWidget(tTot, 0, 0);
    gt->addWidget(tIte, 0, 1);
    gt->addWidget(labTot, 1, 0);
    gt->addWidget(labQtdIte, 1, 1);
    gt->setColumnStretch(0, 3);
    gt->setColumnStretch(1, 1);
    dir->addWidget(painelTot_);
    hv->addLayout(dir, 11);
    gm->addWidget(panVnd, 0, 0);
    raiz->addWidget(meio, 1);

    // Bottom: the previous change and the message line.
    labTrcAnt = Rot(central, "labTrcAnt", Qt::AlignRight | Qt::AlignVCenter);
    labTrcAnt->setContentsMargins(0, 0, 16, 0);
    raiz->addWidget(labTrcAnt);
    labMens = Rot(central, "labMens");
    raiz->addWidget(labMens);

    // The layout holds whatever the texts: a label's text never widens its
    // column (a 99999999 multiplier, a huge total, a long name are clipped in
    // their own box instead of squeezing the running receipt or the code field).
    for (QLabel* l :
         {labQtd, labVnd, labSub, labTot, labQtdIte, labTrcAnt, labMens, labUsu, labVen, labPDV}) {
        QSizePolicy sp = l->sizePolicy();
        sp.setHorizontalPolicy(QSizePolicy::Ignored);
        l->setSizePolicy(sp);
        l->setMinimumWidth(0);
    }
    labDsc->setSizePolicy(QSizePolicy::Ignored, labDsc->sizePolicy().verticalPolicy());
    // The running receipt takes its share of the row from the start (hidden until the
    // first item, its room kept) and never by what it shows.
    {
        QSizePolicy sp = memCup->sizePolicy();
        sp.setHorizontalPolicy(QSizePolicy::Ignored);
        sp.setRetainSizeWhenHidden(true);
        memCup->setSizePolicy(sp);
    }

    // The code field and limbo are filtered for keys, the code field also for focus, and the four
    // value labels for Resize so ajustaFonte refits them.
    edtCod->installEventFilter(this);
    for (QWidget* l : {labTot, labSub, labVnd, labQtd}) l->installEventFilter(this);
    limbo->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);

    // Created stopped; TimerAtivo starts it. A tick reaches the flow only while it exists, which
    // it no longer does after closeEvent.
    timHora = new QTimer(this);
    timHora->setInterval(RegrasMain::kTickMs);
    connect(timHora, &QTimer::timeout, this, [this] {
        if (FVenda) FVenda->timHoraTimer();
    });

    panVnd->setVisible(false);
    try {
        FProd = std::make_shared<TProduto>();
        // The data module is passed as a function because it is made after this window; the flow
        // asks for it at each use.
        FVenda = std::make_unique<TMainVenda>(*this, *FEcf, FProd, TConfigMain::Le(Caminhos::ConfigIni()),
                                              std::make_shared<TControlesMain>(this), Sistema(),
                                              FEcf->Pastas(), []() -> TDM& { return DM(); });
    } catch (const std::exception& e) {
        // No sale screen without its core: the start-up tells the operator and stops.
        FEcf->GravaLog(std::string("tela de venda não criada: ") + e.what());
        throw;
    }
    aplicaFontes();
    resize(1024, 768);
}

void TFMain::aplicaFontes() {
    // Scale is the smaller of height/768 and width/1024, never below 0.75. Example: 1920x1080
    // gives min(1.406, 1.875) = 1.406, so the 44 pt total becomes about 61.9 pt; 640x480 gives
    // 0.625, raised to 0.75.
    const double e = std::max(0.75, std::min(height() / 768.0, width() / 1024.0));
    auto fonte = [e](QWidget* w, double pt, bool negrito = true, bool mono = false) {
        QFont f = mono ? QFont("DejaVu Sans Mono") : QFont("DejaVu Sans");
        f.setPointSizeF(pt * e);
        f.setBold(negrito);
        w->setFont(f);
    };
    for (QLabel* l : {labPDV, labUsu, labVen, imgVen}) fonte(l, 15);
    fonte(labPendFsc, 11);
    fonte(labDocPnd, 11);
    fonte(labHora, 17);
    fonte(labData, 11, false);
    for (int i = 0; i < 4; ++i) fonte(labCx[i], 10);
    fonte(memCup, 10.5, false, true);
    fonte(edtCod, 26);
    fonte(labMult, 22);
    fonte(labDsc, 20);
    for (QLabel* l : {labQtd, labVnd, labSub}) fonte(l, 22);
    for (QLabel* t : findChildren<QLabel*>("titulo")) fonte(t, 11);
    fonte(labTot, 44);
    fonte(labQtdIte, 26);
    fonte(labMens, 13);
    fonte(labTrcAnt, 15);
    // The widest figure each box must show whole: the longest code, and the limits of a
    // line and of a sale (fiscal/uTotaisVenda.h).
    cabe_ = {{edtCod, {edtCod->font().pointSizeF(), QString(RegrasMain::kTamCodigo, QChar('0'))}},
             {labTot, {labTot->font().pointSizeF(), QString("999.999,99")}},
             {labSub, {labSub->font().pointSizeF(), QString("99.999,99")}},
             {labVnd, {labVnd->font().pointSizeF(), QString("99.999,99")}},
             {labQtd, {labQtd->font().pointSizeF(), QString("9.999,999")}}};
    for (auto& [w, c] : cabe_) ajustaFonte(w);
    labDsc->setMinimumHeight(int(80 * e));
    edtCod->setMinimumHeight(int(56 * e));
    // "PDV 99" whole, whatever the font.
    labPDV->setMinimumWidth(QFontMetrics(labPDV->font()).horizontalAdvance("PDV 99") + 8);
    // The multiplier keeps the room of "99999999 X" whatever it shows, so the code field
    // beside it never changes width.
    labMult->setFixedWidth(QFontMetrics(labMult->font()).horizontalAdvance("99999999 X") + 8);
    // Box pictures are rescaled to 36*e and chosen by the name Caixas stored; an empty name is a
    // hidden box and gets no picture.
    const int lado = int(36 * e);
    for (int i = 0; i < 4; ++i)
        if (!figCx_[i].isEmpty()) {
            const QPixmap& p = figCx_[i] == "cxAtual" ? cxAtual : figCx_[i] == "cxUsado" ? cxUsado : cxVazio;
            imgCx[i]->setPixmap(p.scaled(lado, lado, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
}

void TFMain::OcupaTela() {
    // The window's own screen when shown, else the one under the mouse, else the window's or the
    // primary screen; the window then fills it.
    QScreen* s = isVisible() ? screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!s) s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s) setGeometry(s->geometry());
    showMaximized();
}

void TFMain::TrazParaFrente() {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized | Qt::WindowActive);
    OcupaTela();
    raise();
    activateWindow();
}

// ---- window events ---------------------------------------------------------------

void TFMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // showEvent fires again after a hide or minimize; the flag keeps FormShow to one run, and the
    // zero timer runs it after the show has finished, so its dialogs open over a visible window.
    if (mostrado_) return;
    mostrado_ = true;
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TFMain::FormShow() {
    // Without the flow there is nothing to run: the operator is told and the window closes.
    if (!FVenda) {
        Operador().TfMessQPara("Erro criando ECF !!!", "");
        Fecha();
        return;
    }
    // The data module's message hook clears the message line.
    DM().AtualizaMensagem = [this] { FazMens(""); };
    // False means the flow has already told the operator and closed the program.
    if (!FVenda->FormShow()) return;
    FVenda->timHoraTimer();
    // Optional hook, told once the screen is ready: mode, box, open sale and its item count.
    if (aoPronta) {
        const TEcf& e = FVenda->ecf();
        aoPronta("Tela principal pronta: modo " + std::to_string(FVenda->Modo()) + ", caixa " +
                 std::to_string(e.Caixa()) + ", venda aberta " + std::to_string(e.Trn()) + " com " +
                 std::to_string(e.Itens()) + " itens");
    }
}

void TFMain::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // Activation can arrive before FormShow is queued or the data module exists; FormActivate
    // waits for both.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && FVenda && mostrado_ && DMCriado())
        FVenda->FormActivate();
}

void TFMain::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    FormResize();
}

void TFMain::FormResize() {
    aplicaFontes();
    // Redrawing the current mode rescales the logo to the new window size.
    MostraModo(_MOD_());
}

void TFMain::paintEvent(QPaintEvent* e) {
    QMainWindow::paintEvent(e);
    if (fundo_.isNull()) return;
    QPainter p(this);
    p.drawPixmap(rect(), fundo_);
}

void TFMain::closeEvent(QCloseEvent* e) {
    // The timer stops first so no tick reaches a flow being freed; fechando_ then keeps TimerAtivo
    // from starting it again. Flow before core, as in the destructor; the data module is freed
    // last, and only if it was made.
    timHora->stop();
    fechando_ = true;
    FVenda.reset();
    FEcf.reset();
    if (DMCriado()) LiberaDM();
    QMainWindow::closeEvent(e);
}

// ---- keys ------------------------------------------------------------------------

bool TFMain::FormKeyDown(QKeyEvent* e) {
    // True only when the flow took the key. Keys CodigoTecla does not name, and plain digits, are
    // left to normal handling.
    if (!FVenda) return false;
    const int tecla = CodigoTecla(e->key());
    if (tecla == 0) return false;
    RegrasMain::TModificadores m;
    m.shift = e->modifiers() & Qt::ShiftModifier;
    m.ctrl = e->modifiers() & Qt::ControlModifier;
    m.alt = e->modifiers() & Qt::AltModifier;
    // Plain digits belong to the code field.
    if (tecla >= '0' && tecla <= '9' && !m.ctrl && !m.alt) return false;
    return FVenda->FormKeyDown(tecla, m);
}

void TFMain::keyPressEvent(QKeyEvent* e) {
    if (FormKeyDown(e)) return;
    QMainWindow::keyPressEvent(e);
}

void TFMain::edtCodKeyPress(QKeyEvent* e) {
    // Enter hands the whole field text to the flow; the field changes only by the flow's answers
    // below.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        FVenda->edtCodExit(edtCod->text().toStdString());
        return;
    }
    // Only Backspace and single ASCII characters are passed on; accented or multi-character input
    // is dropped.
    char c = 0;
    if (e->key() == Qt::Key_Backspace)
        c = '\b';
    else if (e->text().size() == 1 && e->text()[0].unicode() < 128)
        c = char(e->text()[0].unicode());
    if (c == 0) return;
    const auto r = FVenda->edtCodKeyPress(edtCod->text().toStdString(), c);
    // The flow decides what enters the field: on Aceita its r.caractere, which can differ from the
    // typed one, is inserted; any other answer leaves the field as it was.
    if (r.tipo != RegrasMain::TTeclaCodigo::Aceita) return;
    if (r.caractere == '\b')
        edtCod->backspace();
    else
        edtCod->insert(QString(QChar(r.caractere)));
}

bool TFMain::eventFilter(QObject* o, QEvent* e) {
    // Every key press on these two fields is consumed: the flow sees it first, then typing goes
    // into the code field only in sale mode with keys on; with keys off in sale mode the press is
    // refused.
    if ((o == edtCod || o == limbo) && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (FormKeyDown(k)) return true;
        if (o == edtCod && FVenda && FVenda->TeclasLigadas() && FVenda->Modo() == RegrasMain::Modo::Venda &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Typing again: the refusal sign has done its work.
            if (labMens->text() == kLeituraRecusada) labMens->clear();
            edtCodKeyPress(k);
        } else if (FVenda && !FVenda->TeclasLigadas() && FVenda->Modo() == RegrasMain::Modo::Venda)
            leituraRecusada(k);
        return true;  // the field shows only what the screen put there
    }
    // A box listed in cabe_ refits its font whenever its size changes.
    if (e->type() == QEvent::Resize && cabe_.count(static_cast<QWidget*>(o)))
        ajustaFonte(static_cast<QWidget*>(o));
    // The code field taking the focus again is what turns the keys back on after a code has been
    // processed.
    if (o == edtCod && e->type() == QEvent::FocusIn && FVenda && !FVenda->TeclasLigadas() &&
        FVenda->Modo() == RegrasMain::Modo::Venda)
        FVenda->edtCodEnter();
    return QMainWindow::eventFilter(o, e);
}

void TFMain::ajustaFonte(QWidget* w) {
    // The widest figure the box must show is whole at the width the box got: the font comes
    // down from its size for the screen when the box is narrower (a multiplier beside the
    // code field, a small screen), and never goes above it.
    auto c = cabe_.find(w);
    // Boxes not listed, or with no size yet, are left alone.
    if (c == cabe_.end() || c->second.first <= 0) return;
    QFont f = w->font();
    // 12 px are kept clear of the box's inner width.
    const int largura = w->contentsRect().width() - 12;
    double pt = c->second.first;
    f.setPointSizeF(pt);
    // Down 1 pt at a time, never under 8 pt. Example: "999.999,99" at 61.9 pt too wide for labTot
    // tries 60.9, 59.9 and so on until it fits or reaches 8.
    while (pt > 8 && QFontMetrics(f).horizontalAdvance(c->second.second) > largura) {
        pt -= 1;
        f.setPointSizeF(pt);
    }
    // The font is set only when the size changed.
    if (f.pointSizeF() != w->font().pointSizeF()) w->setFont(f);
}

const QString TFMain::kLeituraRecusada =
    QString::fromUtf8("AGUARDE: LEITURA NÃO ACEITA - PASSE O CÓDIGO DE NOVO");

void TFMain::leituraRecusada(const QKeyEvent* k) {
    // A code typed or scanned while the previous line is still being worked on is not
    // taken: the cashier hears it and reads it, and passes the code again.
    if (!EhTeclaDeLeitura(k)) return;
    avisoLeitura_.Recusada();
    // The text stays until the next accepted key in the code field clears it (eventFilter).
    labMens->setText(kLeituraRecusada);
}

// ---- IMainTela -------------------------------------------------------------------

void TFMain::MostraModo(int modo) {
    // Sale and payment both show the sales panel; every other mode shows the logo, the blocked
    // picture when blocked, otherwise the client logo when loaded, else the built-in one.
    const bool venda = modo == RegrasMain::Modo::Venda || modo == RegrasMain::Modo::Pagamento;
    panVnd->setVisible(venda);
    imgLogo->setVisible(!venda);
    const QPixmap& p = modo == RegrasMain::Modo::Bloqueado ? bloq_ : (logoCli_.isNull() ? logo_ : logoCli_);
    figLogo_ = modo == RegrasMain::Modo::Bloqueado ? "BLOQCAIXA" : "ZORBLG01";
    if (!venda && !p.isNull()) {
        // 60% of the width and 80% of the height left after 160 px for the bars. Example: 1024x768
        // gives 614x486.
        const QSize alvo(int(width() * 0.6), int((height() - 160) * 0.8));
        imgLogo->setPixmap(p.scaled(alvo, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // With no blocked picture loaded, a text says the terminal is blocked.
    if (modo == RegrasMain::Modo::Bloqueado && bloq_.isNull())
        imgLogo->setText(QString::fromUtf8("PDV BLOQUEADO"));
}

void TFMain::LabPDV(const std::string& t) { labPDV->setText(Q(t)); }
void TFMain::LabUsu(const std::string& t) { labUsu->setText(Q(t)); }
std::string TFMain::LabUsu() const { return labUsu->text().toStdString(); }
void TFMain::Vendedor(bool visivel, const std::string& nome) {
    imgVen->setVisible(visivel);
    labVen->setVisible(visivel);
    labVen->setText(Q(nome));
}
void TFMain::LogoFiscal(const std::string& dsp) {
    // Only "NFC" and "SAT" have pictures; any other value leaves the icon as it was.
    const char* nome = dsp == "NFC" ? "logoNFC" : dsp == "SAT" ? "logoSAT" : nullptr;
    if (!nome) return;
    QPixmap p;
    Carrega(true, nome, p);
    imgDspFsc->setPixmap(p.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    imgDspFsc->setVisible(dsp == "SAT");  // NFC-e: only while documents wait to be sent
}
void TFMain::LabDsc(const std::string& t) { labDsc->setText(Q(t)); }
void TFMain::LabQtd(const std::string& t) { labQtd->setText(Q(t)); }
void TFMain::LabVnd(const std::string& t) { labVnd->setText(Q(t)); }
void TFMain::LabSub(const std::string& t) { labSub->setText(Q(t)); }
void TFMain::LabTot(const std::string& t) { labTot->setText(Q(t)); }
void TFMain::LabQtdIte(const std::string& t) { labQtdIte->setText(Q(t)); }
void TFMain::LabMult(const std::string& t) { labMult->setText(Q(t)); }
void TFMain::LabTrcAnt(const std::string& t) { labTrcAnt->setText(Q(t)); }
void TFMain::Hora(const std::string& hora, const std::string& data) {
    labHora->setText(Q(hora));
    labData->setText(Q(data));
}
void TFMain::CodTexto(const std::string& t) { edtCod->setText(Q(t)); }
void TFMain::FocaCodigo() {
    // The code field is focused only while the sales panel shows; a hidden widget cannot take the
    // focus.
    if (panVnd->isVisible()) edtCod->setFocus();
}
void TFMain::FocaLimbo() {
    limbo->clear();
    limbo->setFocus();
}
void TFMain::FocaJanela() {
    setFocus();
    activateWindow();
}
void TFMain::Caixas(const RegrasMain::TIndicadores& ind) {
    for (int i = 0; i < 4; ++i) {
        // One figure for each of the four boxes; the name kept in figCx_ lets aplicaFontes set and
        // rescale the picture, so it is called after the names change.
        const bool vis = ind[i] != TFiguraCaixa::Oculta;
        figCx_[i] = ind[i] == TFiguraCaixa::Atual   ? "cxAtual"
                    : ind[i] == TFiguraCaixa::Usado ? "cxUsado"
                    : vis                           ? "cxVazio"
                                                    : "";
        imgCx[i]->setVisible(vis);
        labCx[i]->setVisible(vis);
    }
    aplicaFontes();
}
void TFMain::Img2Prc(bool v) { img2Prc->setVisible(v); }
void TFMain::ImgErrNet(bool v) { imgErr_Net->setVisible(v); }
// Visibility relative to the window, so the answer does not depend on whether the window itself is
// on screen.
bool TFMain::ImgErrNetVisivel() const { return imgErr_Net->isVisibleTo(const_cast<TFMain*>(this)); }
void TFMain::ImgDspFsc(bool v) { imgDspFsc->setVisible(v); }

void TFMain::DocsPendentes(int quantos) {
    ImgDspFsc(quantos > 0);
    labPendFsc->setText(QString::fromUtf8("%1 NFC-e a enviar").arg(quantos));
    labPendFsc->setVisible(quantos > 0);
}
void TFMain::DocsNaoEmitidos(int quantos) {
    // Singular text for one; zero hides the label.
    labDocPnd->setText(quantos == 1 ? QString::fromUtf8("1 documento pendente")
                                    : QString::fromUtf8("%1 documentos pendentes").arg(quantos));
    labDocPnd->setVisible(quantos > 0);
}
void TFMain::ImgFltCrg(bool v) { imgFlt_Crg->setVisible(v); }
void TFMain::ImgErrPap(bool v) { imgErr_Pap->setVisible(v); }
void TFMain::TimerAtivo(bool ativo) {
    // Once closing has begun, the timer is never started again.
    if (ativo && !fechando_)
        timHora->start();
    else
        timHora->stop();
}

void TFMain::Ajuda(const std::map<std::string, std::string>& linhas) {
    TFHelp h(this);
    // F10's text goes to the dialog's labF0; a key absent from linhas gets an empty text.
    std::map<std::string, QLabel*> rotulos = {
        {"F1", h.labF1},   {"F2", h.labF2},   {"F3", h.labF3},    {"F4", h.labF4}, {"F5", h.labF5},
        {"F6", h.labF6},   {"F7", h.labF7},   {"F8", h.labF8},    {"F9", h.labF9}, {"F10", h.labF0},
        {"F11", h.labF11}, {"F12", h.labF12}, {"AF12", h.labAF12}};
    for (auto& [k, l] : rotulos) {
        auto it = linhas.find(k);
        l->setText(it == linhas.end() ? QString() : Q(it->second));
    }
    h.exec();
    // The dialog took the focus; it goes back to the code field when the sales panel shows.
    if (panVnd->isVisible()) edtCod->setFocus();
}

void TFMain::ConsultaPreco() {
    TFConsult c(this);
    c.FalaCons = FVenda && FVenda->ecf().FalaCons();
    c.aoFalar = aoFalarPreco;
    c.exec();
    if (panVnd->isVisible()) edtCod->setFocus();
}

void TFMain::naoDisponivel(const std::string& oque) { Operador().TfMessQPara(oque, "não disponível"); }

TPagamentoTela TFMain::Pagamento() {
    // Without a payment handler the operator is told, and false becomes a TPagamentoTela with ok
    // false.
    if (aoPagamento) return aoPagamento();
    naoDisponivel("Pagamentos");
    return false;
}
void TFMain::Recebimentos() {
    if (aoRecebimentos)
        aoRecebimentos();
    else
        naoDisponivel("Módulo de Recebimentos");
}
void TFMain::Menu(int oque) {
    // 0 closes the menu, which leaves nothing to open.
    if (oque == 0) return;
    if (aoMenu)
        aoMenu(oque);
    else
        naoDisponivel(oque == 1 ? "Menu de Operações" : "Menu Técnico");
}
void TFMain::Comandas() {
    if (aoComandas)
        aoComandas();
    else
        naoDisponivel("Importar Comandas");
}

void TFMain::Fecha() {
    fechando_ = true;
    timHora->stop();
    // The close waits for the event loop because Fecha is called from within the flow, and
    // closeEvent frees the flow; closing now would free it under its own running call.
    QTimer::singleShot(0, this, [this] { close(); });
}

void TFMain::FazMens(const std::string& mens) {
    labMens->setText(Q(mens));
    // Painted at once: the message can be set during long work on the user-interface thread,
    // before control returns to the event loop.
    labMens->repaint();
}
