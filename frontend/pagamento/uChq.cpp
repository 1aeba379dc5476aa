/*
 * Builds and drives the cheque capture dialog: three digits-only fields and a date editor, visited
 * in a fixed tab order. Each time the dialog is shown, the fields are emptied and the date is
 * reset to now. The key handler checks the fields one by one on Enter and lets focus move on only
 * when a field is acceptable. Resposta reads the fields after the dialog closes, so the caller
 * recognises an abandon by the empty CPF.
 */
#include "frontend/pagamento/uChq.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>

#include "common/Funcoes.h"
#include "common/ports/IOperador.h"

TFPegChq::TFPegChq(QWidget* pai) : TDlgBase(pai, true) {
    setObjectName("TFPegChq");
    setWindowTitle("Captura Dados do Cheque");
    auto* g = new QGridLayout(this);
    g->setContentsMargins(36, 30, 36, 30);
    g->setVerticalSpacing(8);
    g->addWidget(Visual::Titulo("Captura Dados do Cheque", this), 0, 0, 1, 2);
    // Each numeric field accepts only digits, up to max characters (14 for CPF/CNPJ, 3 for bank, 6
    // for cheque), and is registered with vigia.
    auto digitos = [&](const char* nome, int max) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setMaxLength(max);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
        e->setFont(Visual::Fonte(Visual::kCampo));
        vigia(e);
        return e;
    };
    g->addWidget(Visual::Rotulo("CPF/CGC DO EMISSOR", Visual::kRotulo, this), 1, 0, 1, 2);
    g->addWidget(edtCpf = digitos("edtCpf", 14), 2, 0, 1, 2);
    g->addWidget(Visual::Rotulo("BANCO", Visual::kRotulo, this), 3, 0);
    g->addWidget(Visual::Rotulo("CHEQUE", Visual::kRotulo, this), 3, 1);
    g->addWidget(edtBco = digitos("edtBco", 3), 4, 0);
    g->addWidget(edtDoc = digitos("edtDoc", 6), 4, 1);
    g->addWidget(Visual::Rotulo("DATA", Visual::kRotulo, this), 5, 0, 1, 2);
    edtVnc = new TEdtData(this);
    edtVnc->setObjectName("edtVnc");
    edtVnc->setFont(Visual::Fonte(Visual::kCampo));
    g->addWidget(edtVnc, 6, 0, 1, 2);
    vigia(edtVnc);
    edtCpf->setMinimumWidth(360);
    setTabOrder(edtCpf, edtBco);
    setTabOrder(edtBco, edtDoc);
    setTabOrder(edtDoc, edtVnc);
}

void TFPegChq::aoMostrar() {
    edtCpf->clear();
    edtBco->clear();
    edtDoc->clear();
    // Every show starts from empty fields and today's date, so nothing from a previous cheque
    // survives.
    edtVnc->DefineData(Now());
    edtCpf->setFocus();
}

TChq TFPegChq::Resposta() const {
    return TChq{edtCpf->text().toStdString(), edtBco->text().toStdString(), edtDoc->text().toStdString(),
                edtVnc->Data()};
}

// Empties the fields before closing so that Resposta returns an empty CPF, which is how an abandon
// reaches the caller.
void TFPegChq::abandona() {
    edtCpf->clear();
    edtBco->clear();
    edtDoc->clear();
    edtVnc->DefineData(Now());
    fecha();
}

bool TFPegChq::teclaEm(QObject* campo, QKeyEvent* e) {
    const int k = e->key();
    if (k == Qt::Key_Escape) {
        abandona();
        return true;
    }
    // Only Enter is checked here; other keys return false and go to the field's normal handling.
    if (k != Qt::Key_Return && k != Qt::Key_Enter) return false;
    if (campo == edtCpf) {
        const std::string cpf = edtCpf->text().toStdString();
        if (cpf.empty()) {
            abandona();
            return true;
        }
        // The text must pass either the CPF check or the CNPJ check; on failure the field is
        // emptied and keeps focus.
        if (!ChkCpf(cpf) && !ChkCgc(cpf)) {
            Operador().TfMessQPara("CPF/CGC Inválido !!!", "");
            edtCpf->clear();
            edtCpf->setFocus();
            return true;
        }
        return false;  // on to the next field
    }
    // Enter in an empty bank or cheque number field is swallowed, so Enter cannot leave that
    // field.
    if ((campo == edtBco || campo == edtDoc) && static_cast<QLineEdit*>(campo)->text().isEmpty()) return true;
    if (campo == edtVnc) {
        // Only a date before today is refused; the field is reset to now and keeps focus.
        if (DateOf(edtVnc->Data()) < Date()) {
            Operador().TfMessQPara("Data não pode ser anterior a  hoje", "");
            edtVnc->DefineData(Now());
            return true;
        }
        // Enter on an accepted date closes the dialog; apart from abandoning, this is the only way
        // out.
        fecha();
        return true;
    }
    return false;
}
