#include "frontend/base/OperadorQt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "frontend/base/KeyTracker.h"
#include "frontend/common/uAcoCfe.h"

void TOperadorQt::Status(const std::string& texto) {
    if (aoStatus) aoStatus(texto);
}

void TOperadorQt::MostraErro() {
    if (aoErro) aoErro();
}

void TOperadorQt::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

bool TOperadorQt::KeyIsDown(int tecla) { return TKeyTracker::instancia().KeyIsDown(tecla); }

void TOperadorQt::Espera(int ms) { QThread::msleep(ms); }

// ---- dialogs ------------------------------------------------------------------

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "frontend/dialogs/uConfCncCup.h"
#include "frontend/dialogs/uCons.h"
#include "frontend/dialogs/uDesc.h"
#include "frontend/dialogs/uDev.h"
#include "frontend/dialogs/uEnvEmailJanela.h"
#include "frontend/dialogs/uItePsq.h"
#include "frontend/dialogs/uMessPegDocAlcool.h"
#include "frontend/dialogs/uMessageFec.h"
#include "frontend/dialogs/uMessageSan.h"
#include "frontend/dialogs/uMsgNPara.h"
#include "frontend/dialogs/uMsgQPara.h"
#include "frontend/dialogs/uPegDad.h"
#include "frontend/dialogs/uPegDadExpXML.h"
#include "frontend/dialogs/uPegDadLMF.h"
#include "frontend/dialogs/uPsqRmp.h"
#include "frontend/dialogs/uQuant.h"
#include "frontend/dialogs/uSangria.h"
#include "frontend/dialogs/uTotal.h"
#include "frontend/dialogs/uTrcVen.h"
#include "frontend/dialogs/uUsu.h"
#include "frontend/dialogs/uVnd.h"

namespace {
QWidget* dono() { return QApplication::activeWindow(); }
QString q(const std::string& s) { return QString::fromStdString(s); }
QPointer<TfEnvEmailJanela>& JanelaEmail() {
    static QPointer<TfEnvEmailJanela> janela;
    return janela;
}
}  // namespace

void TOperadorQt::TfMessQPara(const std::string& linha1, const std::string& linha2) {
    TfMessQParaTempo(linha1, linha2, 0);
}

void TOperadorQt::TfMessQParaTempo(const std::string& linha1, const std::string& linha2, int segundos) {
    ::TfMessQPara d(dono());
    d.labLin1->setText(q(linha1));
    d.labLin2->setText(q(linha2));
    if (segundos > 0) d.tempo(segundos);
    d.exec();
}

bool TOperadorQt::TFMessageFec(const std::string& titulo, const std::string& linha1,
                               const std::string& linha2) {
    ::TFMessageFec d(dono());
    if (!titulo.empty()) d.labTit->setText(q(titulo));
    if (!linha1.empty()) d.labLi1->setText(q(linha1));
    if (!linha2.empty()) d.labLi2->setText(q(linha2));
    d.exec();
    return d.Resultado == "S";
}

void TOperadorQt::TfMessNPara(const std::string& linha1, const std::string& linha2, int ms) {
    // One notice at a time; a new one replaces the text of the one showing.
    static QPointer<::TfMessNPara> aviso;
    if (!aviso) {
        aviso = new ::TfMessNPara(nullptr);
        aviso->setAttribute(Qt::WA_DeleteOnClose);
    }
    aviso->configura(q(linha1), q(linha2), "");
    if (ms > 0) {
        QPointer<::TfMessNPara> este = aviso;
        QTimer::singleShot(ms, este, [este] {
            if (este) este->fechar();
        });
    }
}

void TOperadorQt::EnviandoEmailAbre(const std::string& endereco) {
    QPointer<TfEnvEmailJanela>& janela = JanelaEmail();
    if (!janela) {
        janela = new TfEnvEmailJanela(nullptr);
        janela->setAttribute(Qt::WA_DeleteOnClose);
    }
    janela->mostra(q(endereco));
}

void TOperadorQt::EnviandoEmailFecha() {
    if (QPointer<TfEnvEmailJanela>& janela = JanelaEmail(); janela) janela->close();
}

void TOperadorQt::TfMessNParaContagem(const std::string& titulo, const std::string& linha1,
                                      const std::string& linha2, int segundos) {
    auto* aviso = new ::TfMessNPara(nullptr);
    aviso->setAttribute(Qt::WA_DeleteOnClose);
    const QString base = q(titulo);
    auto legenda = [base](qint64 restaMs) {
        return base + " (" + QString::number((restaMs + 999) / 1000) + ")";
    };
    aviso->configura(legenda(qint64(segundos) * 1000), q(linha1), q(linha2));
    auto* prazo = new QElapsedTimer;
    prazo->start();
    auto* relogio = new QTimer(aviso);
    relogio->setInterval(200);
    QPointer<::TfMessNPara> este = aviso;
    QObject::connect(relogio, &QTimer::timeout, aviso, [este, prazo, segundos, legenda] {
        if (!este) return;
        const qint64 resta = qint64(segundos) * 1000 - prazo->elapsed();
        if (resta <= 0) {
            este->fechar();
            return;
        }
        este->labTit->setText(legenda(resta));
    });
    QObject::connect(aviso, &QObject::destroyed, [prazo] { delete prazo; });
    relogio->start();
}

double TOperadorQt::TfQuant(int decimais) {
    ::TfQuant d(dono());
    d.edtQtd->DefineDecimais(decimais);
    d.exec();
    return d.Valor();
}

Currency TOperadorQt::TFTotal() {
    ::TFTotal d(dono());
    d.exec();
    return d.Valor();
}

Currency TOperadorQt::TFPegVnd(const std::string& titulo, const std::string& rotulo) {
    ::TFPegVnd d(dono());
    if (!titulo.empty()) d.labTit->setText(q(titulo));
    if (!rotulo.empty()) d.labVlr->setText(q(rotulo));
    d.exec();
    return d.Valor();
}

TIdOper TOperadorQt::PedeUsuario() {
    TFUsu d(dono());
    d.exec();
    return d.usu;
}

IOperador::TRespSangria TOperadorQt::PedeSangria(const std::string& labMot, const std::string& motivo) {
    TFPegSng d(dono());
    if (!labMot.empty()) d.DefineMotivo(q(labMot));
    if (!motivo.empty()) d.edtMot->setText(q(motivo));
    d.exec();
    return {d.edtVnd->ValorCur(), d.edtMot->text().toStdString(), d.aut};
}

bool TOperadorQt::TFMessageSan(const std::string& titulo, const std::string& motivo,
                               const std::string& responsavel, const std::string& dinheiro) {
    ::TFMessageSan d(dono());
    if (!titulo.empty()) d.labMens->setText(q(titulo));
    d.labMot->setText(q(motivo));
    d.labRsp->setText(q(responsavel));
    d.labDin->setText(q(dinheiro));
    d.exec();
    return d.Resultado == "S";
}

int TOperadorQt::PedeTransacao(const std::string& operacao, const std::string& dha,
                               const std::string& modEcf) {
    TfPsqRmp d(dono());
    d.operacao = operacao.empty() ? "CNC" : operacao;
    d.DHA = dha;
    d.mod_ecf = modEcf;
    d.exec();
    return d.trn;
}

IOperador::TRespCancelamento TOperadorQt::ConfirmaCancelamento(const std::string& pedirMotivo) {
    TfConfCncCup d(dono());
    d.PedirMotivo = pedirMotivo;
    d.exec();
    return {d.Resultado, d.motivo};
}

IOperador::TRespDatas TOperadorQt::PedeDataArquivoFiscal() {
    TFPegDat d(dono());
    d.exec();
    TRespDatas r;
    r.OK = d.OK;
    r.dti = r.dtf = d.dat;
    return r;
}

IOperador::TRespDatas TOperadorQt::PedePeriodoExpXML() {
    TFPegDadExpXML d(dono());
    d.exec();
    TRespDatas r;
    r.OK = d.OK;
    r.dti = d.dti;
    r.dtf = d.dtf;
    return r;
}

IOperador::TRespDatas TOperadorQt::PedeLeituraMemoriaFiscal() {
    TFPegDadLMF d(dono());
    d.exec();
    TRespDatas r;
    r.OK = d.OK;
    r.dti = d.dti;
    r.dtf = d.dtf;
    r.simplificado = d.rdbSimpl->isChecked();
    r.arquivo = d.rdbArq->isChecked();
    return r;
}

std::string TOperadorQt::PedeDocAlcool() {
    TFMessPegDocAlcool d(dono());
    d.exec();
    return d.edtDoc->text().toStdString();
}

std::string TOperadorQt::PesquisaItem(const std::string& letra) {
    TFItePsq d(dono());
    d.edtIte->setText(q(letra));
    d.exec();
    return d.IteCod;
}

IOperador::TRespItemDev TOperadorQt::EscolheItemDev(int pdv, const std::string& dha, int trn) {
    TEscDev d(dono());
    d.PDV = pdv;
    d.DHA = dha;
    d.Trn = trn;
    d.exec();
    return {d.seqItem, d.totItem};
}

TIdOper TOperadorQt::EscolheVendedor() {
    TFTrcVen d(dono());
    d.exec();
    return {d.cod, d.nom, 0};
}

int TOperadorQt::EscolheLinha(const std::string& titulo, const std::vector<std::string>& linhas) {
    // A plain list: the arrows move, Enter chooses, Escape leaves.
    QDialog d(dono());
    d.setObjectName("TFEscolheLinha");
    d.setWindowTitle(QString::fromStdString(titulo));
    auto* v = new QVBoxLayout(&d);
    auto* rot = new QLabel(QString::fromStdString(titulo), &d);
    auto* lista = new QListWidget(&d);
    lista->setObjectName("lstLinhas");
    lista->setFont(QFont("DejaVu Sans Mono"));
    for (const auto& l : linhas) lista->addItem(QString::fromStdString(l));
    if (!linhas.empty()) lista->setCurrentRow(0);
    auto* dica = new QLabel(QString::fromUtf8("Enter escolhe   Esc sai"), &d);
    v->addWidget(rot);
    v->addWidget(lista);
    v->addWidget(dica);
    QObject::connect(lista, &QListWidget::itemActivated, &d, &QDialog::accept);
    d.resize(760, 360);
    lista->setFocus();
    if (d.exec() != QDialog::Accepted) return -1;
    return lista->currentRow();
}

TIdCons TOperadorQt::IdentificaConsumidor() {
    TFCons d(dono());
    d.exec();
    TIdCons c;
    c.cpf = d.edtCpf->text().toStdString();
    c.nom = d.edtNom->text().toStdString();
    c.ender = d.edtEnd->text().toStdString();
    return c;
}

Currency TOperadorQt::PedeDesconto(Currency total) {
    TFDesc d(dono());
    d.vTot = total;
    d.exec();
    return d.vDes;
}

// ---- the progress window of an electronic document -------------------------------------

void TOperadorQt::AcoCfeAbre(const std::string& oque) {
    AcoCfeFecha();
    FAcoCfe = new TfAcoCfe(QApplication::activeWindow());
    FAcoCfe->setAttribute(Qt::WA_DeleteOnClose);
    FAcoCfe->Setar(QString::fromStdString(oque));
    FAcoCfe->show();
    FAcoCfe->raise();
    // Painted before the core goes on to wait for the device or the network.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TOperadorQt::AcoCfeMostra(const std::string& texto, const std::string& linha) {
    if (FAcoCfe) FAcoCfe->mostra(QString::fromStdString(texto), QString::fromStdString(linha));
}

void TOperadorQt::AcoCfeMostraCrt(const std::string& texto) {
    if (FAcoCfe) FAcoCfe->MostraCrt(QString::fromStdString(texto));
}

void TOperadorQt::AcoCfeMostraCrtValidade(const std::string& texto, double validade) {
    if (FAcoCfe) FAcoCfe->MostraCrt(QString::fromStdString(texto), TDateTime(validade));
}

void TOperadorQt::AcoCfeFecha() {
    if (!FAcoCfe) return;
    FAcoCfe->close();  // deletes itself (WA_DeleteOnClose)
    FAcoCfe = nullptr;
}
