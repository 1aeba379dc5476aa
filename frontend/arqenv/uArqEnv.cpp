#include "frontend/arqenv/uArqEnv.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "frontend/common/uRecurso.h"

TFArqEnv::TFArqEnv(const TConfigNfp& cfg, IOperador& op, QWidget* pai) : TDlgBase(pai) {
    setObjectName("TFArqEnv");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setModal(false);
    auto* fora = new QVBoxLayout(this);
    fora->setContentsMargins(0, 0, 0, 0);
    panel = new QFrame(this);
    panel->setObjectName("panel");
    panel->setFrameShape(QFrame::StyledPanel);
    fora->addWidget(panel);
    auto* h = new QHBoxLayout(panel);
    h->setContentsMargins(16, 12, 16, 12);
    img = new QLabel(panel);
    img->setObjectName("img");
    try {
        CarregaRecursoPNG("exclamac", img);
    } catch (const ERecurso&) {
    }
    h->addWidget(img);
    auto* v = new QVBoxLayout;
    labFaz = Visual::Rotulo("Transferindo Arquivo...", Visual::kRotulo, panel);
    labFaz->setObjectName("labFaz");
    prgEnvia = new QProgressBar(panel);
    prgEnvia->setObjectName("prgEnvia");
    prgEnvia->setRange(0, 100);
    prgEnvia->setValue(0);
    v->addWidget(labFaz);
    v->addWidget(prgEnvia);
    h->addLayout(v);
    setMinimumWidth(380);
    // Last: a database that cannot be reached leaves no half-made window behind.
    FEnv = std::make_unique<TArqEnv>(cfg, op, this);
}

TFArqEnv::~TFArqEnv() = default;

bool TFArqEnv::Enviar(const TNFP& nfp, int terminal, const std::string& local, const std::string& remoto) {
    return FEnv->Enviar(nfp, terminal, local, remoto);
}

bool TFArqEnv::Delete(const std::string& remoto) { return FEnv->Delete(remoto); }

void TFArqEnv::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    TDlgBase::keyPressEvent(e);
}

void TFArqEnv::Rotulo(const std::string& texto) { labFaz->setText(QString::fromStdString(texto)); }

void TFArqEnv::Mostra() {
    prgEnvia->setValue(0);
    if (!isVisible()) show();
    QCoreApplication::processEvents();
}

void TFArqEnv::Progresso(std::int64_t feito, std::int64_t total) {
    if (total <= 0) return;
    prgEnvia->setValue(static_cast<int>(feito * 100 / total));
}

void TFArqEnv::Fecha() { hide(); }
