/*
 * Builds the card capture dialog and steps through its five fields, filling each list from the
 * database as focus reaches it. Entering a combo loads its options from the choice made before it:
 * administrators first, then the types for that administrator, then the brands for the
 * administrator and the type's letter. Leaving a field writes its choice into FCrt, so each leave
 * must happen before the next field is entered. A list with a single entry is greyed out and
 * skipped through a zero-delay timer, so the focus move runs after the current focus change
 * finishes. The result stays in FCrt, where Cod -1 marks an abandon or no brand chosen.
 */
#include "frontend/pagamento/uCrt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QTimer>

#include "common/FormatFloat.h"
#include "common/ports/IOperador.h"
#include "store/uDM.h"

namespace {
// The colour of an editable field's frame.
const QColor kCorCampo(0xE0, 0xF0, 0xF0);  // 15790304 as the terminal writes it (BGR)

// A line edit that upper-cases letters as they are typed, by resending the key with its text
// upper-cased; other keys pass through unchanged.
class TEdtMaiusc : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        const QString t = e->text();
        if (!t.isEmpty() && t.at(0).isLetter()) {
            // Copies type, key, modifiers, auto-repeat flag and count, so that only the text
            // differs from the original event.
            QKeyEvent m(e->type(), e->key(), e->modifiers(), t.toUpper(), e->isAutoRepeat(), e->count());
            QLineEdit::keyPressEvent(&m);
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};
}  // namespace

TFPegCrt::TFPegCrt(QWidget* pai) : TDlgBase(pai, true) {
    setObjectName("TFPegCrt");
    setWindowTitle("Captura Dados do Cartão");
    auto* g = new QGridLayout(this);
    g->setContentsMargins(36, 30, 36, 30);
    g->setVerticalSpacing(8);
    g->addWidget(Visual::Titulo("Captura Dados do Cartão", this), 0, 0, 1, 2);
    auto combo = [&](const char* nome) {
        auto* c = new QComboBox(this);
        c->setObjectName(nome);
        c->setFont(Visual::Fonte(Visual::kCampo));
        c->setMinimumWidth(420);
        vigia(c);
        return c;
    };
    g->addWidget(Visual::Rotulo("ADMINISTRADORA", Visual::kRotulo, this), 1, 0, 1, 2);
    g->addWidget(cmbAdm = combo("cmbAdm"), 2, 0, 1, 2);
    g->addWidget(Visual::Rotulo("TIPO", Visual::kRotulo, this), 3, 0, 1, 2);
    g->addWidget(cmbTip = combo("cmbTip"), 4, 0, 1, 2);
    g->addWidget(Visual::Rotulo("BANDEIRA", Visual::kRotulo, this), 5, 0, 1, 2);
    g->addWidget(cmbCrt = combo("cmbCrt"), 6, 0, 1, 2);
    g->addWidget(Visual::Rotulo("PARC", Visual::kRotulo, this), 7, 0);
    g->addWidget(Visual::Rotulo("AUTENTICAÇÃO", Visual::kRotulo, this), 7, 1);
    edtPrc = new QLineEdit(this);
    edtPrc->setObjectName("edtPrc");
    edtPrc->setAlignment(Qt::AlignCenter);
    edtPrc->setMaxLength(2);
    edtPrc->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,2}"), edtPrc));
    edtPrc->setFont(Visual::Fonte(Visual::kCampo));
    edtPrc->setMaximumWidth(90);
    edtAut = new TEdtMaiusc(this);
    edtAut->setObjectName("edtAut");
    edtAut->setMaxLength(6);
    edtAut->setFont(Visual::Fonte(Visual::kCampo));
    g->addWidget(edtPrc, 8, 0);
    g->addWidget(edtAut, 8, 1);
    vigia(edtPrc);
    vigia(edtAut);
    setTabOrder(cmbAdm, cmbTip);
    setTabOrder(cmbTip, cmbCrt);
    setTabOrder(cmbCrt, edtPrc);
    setTabOrder(edtPrc, edtAut);
}

// Greys a field to show there is no choice in it (a single entry, or fixed instalments); otherwise
// it restores the editable field colour.
void TFPegCrt::cinza(QWidget* w, bool sim) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, sim ? QColor(Qt::lightGray) : kCorCampo);
    w->setPalette(p);
}

void TFPegCrt::aoMostrar() {
    // FCrt is reset and the administrators reloaded on every show, so nothing from an earlier card
    // survives.
    FCrt = TCrt{};
    FAdm = PegCrtDados::Administradoras(DM());
    cmbAdm->clear();
    for (auto& a : FAdm) cmbAdm->addItem(QString::fromStdString(a.texto));
    cmbAdm->setCurrentIndex(FAdm.empty() ? -1 : 0);
    edtPrc->setText("1");
    edtAut->clear();
    cmbAdm->setFocus();
    // Runs the entry step for cmbAdm explicitly on showing, so a single administrator is skipped
    // from the start.
    entrouEm(cmbAdm);
}

bool TFPegCrt::eventFilter(QObject* o, QEvent* e) {
    // The entry step runs only while the dialog is visible and not closing, so focus changes
    // during setup or teardown reload no lists.
    if (e->type() == QEvent::FocusIn && isVisible() && !fechando_) entrouEm(o);
    return TDlgBase::eventFilter(o, e);
}

void TFPegCrt::entrouEm(QObject* campo) {
    if (campo == cmbAdm) {
        cinza(cmbAdm, FAdm.size() == 1);
        // With exactly one administrator, focus moves on to the type list after the current event,
        // skipping the choice.
        if (FAdm.size() == 1) QTimer::singleShot(0, this, [this] { cmbTip->setFocus(Qt::TabFocusReason); });
    } else if (campo == cmbTip) {
        // Types depend on FCrt.AdmCod, which saiuDe set when cmbAdm lost focus.
        FTip = PegCrtDados::Tipos(DM(), FCrt.AdmCod);
        cmbTip->clear();
        for (auto& t : FTip) cmbTip->addItem(QString::fromStdString(t.texto));
        cmbTip->setCurrentIndex(FTip.empty() ? -1 : 0);
        cinza(cmbTip, FTip.size() == 1);
        if (FTip.size() == 1) QTimer::singleShot(0, this, [this] { cmbCrt->setFocus(Qt::TabFocusReason); });
    } else if (campo == cmbCrt) {
        FBan = PegCrtDados::Bandeiras(DM(), FCrt.AdmCod, FCrt.D_C);
        cmbCrt->clear();
        for (auto& b : FBan) cmbCrt->addItem(QString::fromStdString(b.texto));
        cmbCrt->setCurrentIndex(FBan.empty() ? -1 : 0);
        // Reaching the brand list cancels any earlier brand and instalment choice, so moving back
        // and forth cannot leave a stale Cod.
        FCrt.Cod = -1;
        FCrt.Prc = 1;
    } else if (campo == edtPrc) {
        edtPrc->setText(QString::number(FCrt.Prc));
        edtPrc->selectAll();
    }
}

void TFPegCrt::saiuDe(QObject* campo) {
    if (campo == cmbAdm) {
        int i = cmbAdm->currentIndex();
        // An index outside the list, such as -1 for an empty combo, gives administrator 0.
        FCrt.AdmCod = i >= 0 && i < int(FAdm.size()) ? FAdm[size_t(i)].cod : 0;
    } else if (campo == cmbTip) {
        // D_C keeps only the first character of the type text on show; changing the type also
        // clears the authentication.
        FCrt.D_C = cmbTip->currentText().left(1).toStdString();
        edtAut->clear();
        FCrt.Aut.clear();
    } else if (campo == cmbCrt) {
        int i = cmbCrt->currentIndex();
        // With no valid brand selected, Cod stays at the -1 set on entry, and Tef and Max keep
        // their previous values.
        if (i >= 0 && i < int(FBan.size())) {
            FCrt.Cod = FBan[size_t(i)].cod;
            FCrt.Tef = FBan[size_t(i)].tef;
            FCrt.Max = FBan[size_t(i)].max;
        }
        edtAut->clear();
        edtPrc->setText("1");
        // A brand allowing more than one instalment opens the field; otherwise Max is forced to 1,
        // the field is locked, and focus skips to the authentication.
        if (FCrt.Max > 1) {
            edtPrc->setReadOnly(false);
            cinza(edtPrc, false);
            QTimer::singleShot(0, this, [this] { edtPrc->setFocus(Qt::TabFocusReason); });
        } else {
            FCrt.Max = 1;
            edtPrc->setReadOnly(true);
            cinza(edtPrc, true);
            QTimer::singleShot(0, this, [this] { edtAut->setFocus(Qt::TabFocusReason); });
        }
    } else if (campo == edtPrc) {
        // Unreadable text, or a count above Max, sets Prc to 0 and sends focus back; the last line
        // then turns 0 or less into 1. Example: Max 3 and 5 typed gives the message, Prc 0 then 1,
        // and focus back on edtPrc.
        bool ok = false;
        int n = edtPrc->text().toInt(&ok);
        if (!ok) {
            FCrt.Prc = 0;
            QTimer::singleShot(0, this, [this] { edtPrc->setFocus(Qt::TabFocusReason); });
        } else {
            FCrt.Prc = n;
            if (FCrt.Prc > FCrt.Max) {
                FCrt.Prc = 0;
                Operador().TfMessQPara("número máximo de parcelas ultrapassado!", "");
                QTimer::singleShot(0, this, [this] { edtPrc->setFocus(Qt::TabFocusReason); });
            }
        }
        if (FCrt.Prc <= 0) FCrt.Prc = 1;
    }
}

bool TFPegCrt::teclaEm(QObject* campo, QKeyEvent* e) {
    const int k = e->key();
    // Escape abandons with Cod -1 from the combos or the authentication field; Escape in edtPrc is
    // not handled here.
    if (k == Qt::Key_Escape && (campo == cmbAdm || campo == cmbTip || campo == cmbCrt || campo == edtAut)) {
        FCrt.Cod = -1;
        fecha();
        return true;
    }
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && campo == edtAut) {
        // When CrtObr is "S", an empty authentication keeps the dialog open.
        if (CrtObr == "S" && edtAut->text().isEmpty()) {
            Operador().TfMessQPara("NUMERO DA AUTENTICACAO", "É OBRIGATORIO");
            return true;
        }
        // The instalments are taken as the field shows them now, whatever was
        // typed and refused on the way.
        bool ok = false;
        const int prc = edtPrc->text().toInt(&ok);
        if (ok && prc > FCrt.Max) {
            Operador().TfMessQPara("número máximo de parcelas ultrapassado!", "");
            edtPrc->setFocus(Qt::TabFocusReason);
            return true;
        }
        // An unreadable or zero count becomes 1; for example, an empty field gives one instalment.
        FCrt.Prc = ok && prc > 0 ? prc : 1;
        FCrt.Aut = edtAut->text().toStdString();
        fecha();
        return true;
    }
    return false;
}
