#include "frontend/comanda/uImpCom.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTimer>
#include <iterator>

#include "common/FormatFloat.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "frontend/main/core/uMainVenda.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

QTableWidgetItem* Celula(const std::string& texto, bool numero) {
    auto* it = new QTableWidgetItem(Q(texto));
    it->setTextAlignment(numero ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return it;
}

constexpr int kMargem = 24;
}  // namespace

TFImpCom::TFImpCom(IVendaComanda& venda, QWidget* pai) : TDlgBase(pai), FCore(*this, venda) {
    setObjectName("FImpCom");
    setWindowTitle("COMANDA");
    setFixedSize(ImpCom::kLargura, ImpCom::kAlturaComanda);

    labCom = new QLabel("COMANDA", this);
    labCom->setObjectName("labCom");
    labCom->setFont(Visual::Fonte(Visual::kTitulo));
    labCom->setAlignment(Qt::AlignCenter);
    labCom->setGeometry(kMargem, 28, ImpCom::kLargura - 2 * kMargem, 30);

    edtOrc = new QLineEdit(this);
    edtOrc->setObjectName("edtOrc");
    edtOrc->setFont(Visual::Fonte(Visual::kCampo));
    edtOrc->setAlignment(Qt::AlignCenter);
    edtOrc->setMaxLength(ImpCom::kDigitos);
    edtOrc->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(ImpCom::kDigitos)), edtOrc));
    edtOrc->setGeometry((ImpCom::kLargura - 200) / 2, 62, 200, 40);

    dbgOrcDet = new QTableWidget(0, int(ImpCom::Titulos().size()), this);
    dbgOrcDet->setObjectName("dbgOrcDet");
    Visual::PreparaGrade(dbgOrcDet);
    dbgOrcDet->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgOrcDet->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList titulos;
    for (const auto& t : ImpCom::Titulos()) titulos << Q(t);
    dbgOrcDet->setHorizontalHeaderLabels(titulos);
    const int larguras[] = {ImpCom::kColunaSeq, 80, 320, 55, 55, 90, 95};
    for (int i = 0; i < int(std::size(larguras)); ++i) dbgOrcDet->setColumnWidth(i, larguras[i]);
    dbgOrcDet->horizontalHeader()->setStretchLastSection(true);
    dbgOrcDet->setGeometry(kMargem, 114, ImpCom::kLargura - 2 * kMargem,
                           ImpCom::kAlturaNumero - 114 - kMargem);

    // The confirmation strip, below the 435 pixels of number entry.
    panConf = new QWidget(this);
    panConf->setObjectName("panConf");
    panConf->setGeometry(kMargem, ImpCom::kAlturaNumero - 8, ImpCom::kLargura - 2 * kMargem, 48);
    labSim = new QLabel("SIM", panConf);
    labConf = new QLabel("CONFIRMA IMPORTAÇÃO ?", panConf);
    labNao = new QLabel("NÃO", panConf);
    const int l = panConf->width();
    labSim->setGeometry(20, 4, 120, 40);
    labConf->setGeometry(140, 4, l - 280, 40);
    labNao->setGeometry(l - 140, 4, 120, 40);
    for (QLabel* r : {labSim, labConf, labNao}) {
        r->setFont(Visual::Fonte(Visual::kTitulo));
        r->setAlignment(Qt::AlignCenter);
    }
    labSim->setObjectName("labSim");
    labConf->setObjectName("labConf");
    labNao->setObjectName("labNao");
    labSim->setStyleSheet("color: #006400;");
    labNao->setStyleSheet("color: #8B0000;");

    vigia(edtOrc);
    vigia(dbgOrcDet);
    Altura(ImpCom::kAlturaNumero);
}

TFImpCom::~TFImpCom() = default;

void TFImpCom::aoMostrar() {
    if (FMostrou) return;
    FMostrou = true;
    FCore.pFil = pFil;
    FCore.pEcf = pEcf;
    FCore.pDspFiscal = pDspFiscal.toStdString();
    edtOrc->setFocus();
    dbgOrcDet->setColumnWidth(0, ImpCom::kColunaSeq);
    // The login waits on the back office: the window is up and painted first.
    QTimer::singleShot(0, this, [this] {
        if (!FCore.FormShow()) return;  // told, and closed
    });
}

bool TFImpCom::teclaEm(QObject* campo, QKeyEvent* e) {
    const int k = e->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (campo == edtOrc) {
        if (enter) {
            FCore.edtOrcKeyPress(Tecla::Enter, edtOrc->text().toStdString());
            return true;
        }
        if (k == Qt::Key_Escape) {
            FCore.edtOrcKeyPress(Tecla::Escape, edtOrc->text().toStdString());
            return true;
        }
        return false;
    }
    if (campo == dbgOrcDet) {
        // The arrows and pages walk the lines; every other key is the grid's answer or nothing.
        if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown ||
            k == Qt::Key_Home || k == Qt::Key_End)
            return false;
        if (k == Qt::Key_Escape) {
            FCore.dbgOrcDetKeyPress(Tecla::Escape);
        } else {
            const QString t = e->text();
            if (t.size() == 1 && t[0].unicode() < 128) FCore.dbgOrcDetKeyPress(t[0].toLatin1());
        }
        return true;
    }
    if (k == Qt::Key_Escape) {
        FCore.Fecha();
        return true;
    }
    return false;
}

void TFImpCom::reject() {
    // Closing goes through the core, which releases the token and comes back through Fecha.
    if (FCore.Ocupado()) return;
    if (FCore.Estado() != TImpCom::TEstado::Fechada) {
        FCore.Fecha();
        return;
    }
    QDialog::reject();
}

void TFImpCom::Altura(int px) {
    setFixedHeight(px);
    panConf->setVisible(px >= ImpCom::kAlturaComanda);
}

void TFImpCom::TextoNumero(const std::string& t) { edtOrc->setText(Q(t)); }

void TFImpCom::FocaNumero() { edtOrc->setFocus(); }

void TFImpCom::FocaGrade() {
    dbgOrcDet->setFocus();
    if (dbgOrcDet->rowCount() > 0) dbgOrcDet->selectRow(0);
}

void TFImpCom::MostraLinhas(const std::vector<TLinhaOrc>& linhas) {
    dbgOrcDet->clearContents();
    dbgOrcDet->setRowCount(int(linhas.size()));
    for (int i = 0; i < int(linhas.size()); ++i) {
        const TLinhaOrc& l = linhas[size_t(i)];
        dbgOrcDet->setItem(i, 0, Celula(std::to_string(l.OrcSeq), true));
        dbgOrcDet->setItem(i, 1, Celula(FormatFloat("###,##0.###", l.OrcQtd), true));
        dbgOrcDet->setItem(i, 2, Celula(l.PreDsc, false));
        dbgOrcDet->setItem(i, 3, Celula(l.OrcEmb, false));
        dbgOrcDet->setItem(i, 4, Celula(std::to_string(l.OrcEmbQtd), true));
        dbgOrcDet->setItem(i, 5, Celula(FormatFloat("###,##0.00", l.OrcVnd), true));
        dbgOrcDet->setItem(i, 6, Celula(FormatFloat("###,##0.00", l.OrcTot), true));
    }
}

void TFImpCom::Fecha() { fecha(); }

void AbreComandas(TMainVenda& venda, QWidget* pai) {
    TVendaComandaMain v(venda);
    TFImpCom f(v, pai);
    f.pFil = venda.Filial;
    f.pEcf = venda.ecf().ecf();
    f.pDspFiscal = Q(venda.ecf().DspFiscal());
    f.exec();
}
