#pragma once
// TFMain: the terminal's one full-screen window, the main sale screen. It draws
// the state of the terminal and turns the cashier's keys into calls on
// TMainVenda (frontend/main/core), which holds the mode and drives the fiscal
// core. Layout and type scale with the screen, from 1024x768 up.
#include <QMainWindow>
#include <QPixmap>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/Currency.h"
#include "frontend/common/uAcoCfe.h"
#include "frontend/main/core/uMainVenda.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QWidget;
class QFrame;

class TFMain : public QMainWindow, public IMainTela {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "ZORBAL PDV";
    // `ecf`: the fiscal core main() built (never null: raises std::invalid_argument).
    explicit TFMain(std::unique_ptr<TEcf> ecf, QWidget* parent = nullptr);
    ~TFMain() override;

    // Shows the window maximised and in front (asked by a second start).
    void TrazParaFrente();
    // Shows the window over the whole screen it starts on. A kiosk session has no
    // window manager to maximise it, so the window sets its own geometry.
    void OcupaTela();

    TMainVenda& venda() { return *FVenda; }
    int _MOD_() const { return FVenda ? FVenda->Modo() : 0; }
    bool EcfCriado() const { return static_cast<bool>(FVenda); }

    // Who speaks a price found in the price check (the speech component); none: silent.
    std::function<void(Currency)> aoFalarPreco;
    // The windows of later work open through these when set; otherwise a
    // "não disponível" notice. Pagamento answers true when the sale was paid.
    std::function<TPagamentoTela()> aoPagamento;
    std::function<void()> aoRecebimentos;
    std::function<void(int)> aoMenu;
    std::function<void()> aoComandas;
    // Called once the screen has identified the terminal and taken up its mode (and the
    // sale left open on the box, if any), with a line for the program's log.
    std::function<void(const std::string&)> aoPronta;

    // Controls (names of the form).
    QLineEdit* edtCod = nullptr;
    QLineEdit* limbo = nullptr;
    QLabel *labMult = nullptr, *labDsc = nullptr, *labQtd = nullptr, *labVnd = nullptr, *labSub = nullptr,
           *labTot = nullptr, *labQtdIte = nullptr;
    QPlainTextEdit* memCup = nullptr;
    QLabel *labPDV = nullptr, *labUsu = nullptr, *labVen = nullptr, *imgVen = nullptr, *labData = nullptr,
           *labHora = nullptr, *labMens = nullptr, *labTrcAnt = nullptr;
    QLabel *imgErr_Pap = nullptr, *imgErr_Net = nullptr, *imgFlt_Crg = nullptr, *imgErr_Imp = nullptr,
           *imgDspFsc = nullptr, *img2Prc = nullptr, *labPendFsc = nullptr, *labDocPnd = nullptr;
    QLabel* imgCx[4] = {};
    QLabel* labCx[4] = {};
    QLabel* imgLogo = nullptr;
    QWidget* panVnd = nullptr;
    QTimer* timHora = nullptr;
    // The picture each box shows now ("", "cxVazio", "cxUsado", "cxAtual").
    QString FiguraCaixa(int i) const { return figCx_[i]; }
    // The name of the big picture shown ("ZORBLG01", "BLOQCAIXA").
    QString FiguraLogo() const { return figLogo_; }

    // IMainTela
    void MostraModo(int modo) override;
    void LabPDV(const std::string& t) override;
    void LabUsu(const std::string& t) override;
    std::string LabUsu() const override;
    void Vendedor(bool visivel, const std::string& nome) override;
    void LogoFiscal(const std::string& dsp) override;
    void LabDsc(const std::string& t) override;
    void LabQtd(const std::string& t) override;
    void LabVnd(const std::string& t) override;
    void LabSub(const std::string& t) override;
    void LabTot(const std::string& t) override;
    void LabQtdIte(const std::string& t) override;
    void LabMult(const std::string& t) override;
    void LabTrcAnt(const std::string& t) override;
    void Hora(const std::string& hora, const std::string& data) override;
    void CodTexto(const std::string& t) override;
    void FocaCodigo() override;
    void FocaLimbo() override;
    void FocaJanela() override;
    void Caixas(const RegrasMain::TIndicadores& ind) override;
    void Img2Prc(bool visivel) override;
    void ImgErrNet(bool visivel) override;
    bool ImgErrNetVisivel() const override;
    void ImgDspFsc(bool visivel) override;
    void DocsPendentes(int quantos) override;
    void DocsNaoEmitidos(int quantos) override;
    void ImgFltCrg(bool visivel) override;
    void ImgErrPap(bool visivel) override;
    void TimerAtivo(bool ativo) override;
    void Ajuda(const std::map<std::string, std::string>& linhas) override;
    void ConsultaPreco() override;
    TPagamentoTela Pagamento() override;
    void Recebimentos() override;
    void Menu(int oque) override;
    void Comandas() override;
    void Fecha() override;

    // The message line.
    void FazMens(const std::string& mens);
    // Keys of a code refused while the screen was busy (a sign was given for each burst).
    int LeiturasRecusadas() const { return avisoLeitura_.Recusadas(); }

  protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

  private:
    void FormCreate();
    void FormShow();
    void FormResize();
    bool FormKeyDown(QKeyEvent* e);
    void edtCodKeyPress(QKeyEvent* e);
    void leituraRecusada(const QKeyEvent* k);
    static const QString kLeituraRecusada;
    void ajustaFonte(QWidget* w);
    // The boxes whose widest figure must fit: their font size for the screen, the figure.
    std::map<QWidget*, std::pair<double, QString>> cabe_;
    TAvisoLeitura avisoLeitura_;
    void naoDisponivel(const std::string& oque);
    void aplicaFontes();

    // The fiscal core and the item lookup live as long as the screen; the sale flow
    // (FVenda) is made over them and freed first.
    std::unique_ptr<TEcf> FEcf;
    std::shared_ptr<TProduto> FProd;
    std::unique_ptr<TMainVenda> FVenda;
    QPixmap cxVazio, cxUsado, cxAtual, fundo_, logo_, logoCli_, bloq_;
    QString figCx_[4];
    QString figLogo_;
    bool mostrado_ = false;
    bool fechando_ = false;
    QFrame* barra_ = nullptr;
    QWidget* painelTot_ = nullptr;
};
