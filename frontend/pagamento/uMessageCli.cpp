/*
 * Builds the account-charge confirmation dialog and leaves its answer in Resultado. Mostra fills
 * the customer labels. aoMostrar then chooses the mode from Autorizar: it shows either the SIM/NÃO
 * buttons or the password field. Resultado is reset to "N" on every show, and each exit sets it
 * before closing, so a close with no explicit yes reads as no. In supervisor mode the identified
 * user is copied into aut for the caller.
 */
#include "frontend/pagamento/uMessageCli.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "common/ports/IOperador.h"
#include "store/uDM.h"

TFMessageCli::TFMessageCli(QWidget* pai) : TDlgBase(pai) {
    setObjectName("TFMessageCli");
    setWindowTitle("Confirmação de Lançamento em Conta Corrente");
    auto* g = new QGridLayout(this);
    g->setContentsMargins(36, 30, 36, 30);
    g->setVerticalSpacing(10);
    g->addWidget(Visual::Titulo("Confirmação de Lançamento em Conta Corrente", this), 0, 0, 1, 2);
    // Each row pairs a caption with an empty value label that Mostra fills later.
    auto linha = [&](int r, const char* rot, const char* nome) {
        g->addWidget(Visual::Rotulo(rot, Visual::kRotulo, this), r, 0);
        auto* l = Visual::Rotulo("", Visual::kCampo, this);
        l->setObjectName(nome);
        g->addWidget(l, r, 1);
        return l;
    };
    labCpf = linha(1, "CPF", "labCpf");
    labNom = linha(2, "NOME", "labNom");
    labEnd = linha(3, "ENDEREÇO", "labEnd");
    labAut = Visual::Rotulo("AUTORIZAÇÃO", Visual::kRotulo, this);
    edtAut = new QLineEdit(this);
    edtAut->setObjectName("edtAut");
    edtAut->setEchoMode(QLineEdit::Password);
    edtAut->setMaxLength(6);
    edtAut->setFont(Visual::Fonte(Visual::kCampo));
    g->addWidget(labAut, 4, 0);
    g->addWidget(edtAut, 4, 1);
    auto* b = new QHBoxLayout;
    btnSim = Visual::Botao("SIM", this);
    btnNao = Visual::Botao("NÃO", this);
    btnSim->setObjectName("btnSim");
    btnNao->setObjectName("btnNao");
    b->addStretch();
    b->addWidget(btnSim);
    b->addWidget(btnNao);
    g->addLayout(b, 5, 0, 1, 2);
    connect(btnSim, &QPushButton::clicked, this, [this] {
        Resultado = "S";
        fecha();
    });
    connect(btnNao, &QPushButton::clicked, this, [this] {
        Resultado = "N";
        fecha();
    });
    vigia(edtAut);
    vigia(btnSim);
    vigia(btnNao);
}

void TFMessageCli::Mostra(const std::string& cpf, const std::string& nom, const std::string& ender) {
    labCpf->setText(QString::fromStdString(cpf));
    labNom->setText(QString::fromStdString(nom));
    labEnd->setText(QString::fromStdString(ender));
}

void TFMessageCli::aoMostrar() {
    // Defaults to no on every show, so a repeated showing cannot keep an earlier yes.
    Resultado = "N";
    const bool sup = Autorizar == "S";
    btnSim->setVisible(!sup);
    btnNao->setVisible(!sup);
    labAut->setVisible(sup);
    edtAut->setVisible(sup);
    edtAut->clear();
    if (sup)
        edtAut->setFocus();
    else
        btnSim->setFocus();
}

bool TFMessageCli::teclaEm(QObject* campo, QKeyEvent* e) {
    const int k = e->key();
    if (k == Qt::Key_Escape) {
        Resultado = "N";
        fecha();
        return true;
    }
    // In supervisor mode only Escape and Enter in the password field are handled; S and N are then
    // ordinary typed characters.
    if (Autorizar == "S") {
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && campo == edtAut) {
            const std::string senha = edtAut->text().toStdString();
            // An empty password closes with Resultado unchanged, which is "N" from aoMostrar
            // unless something set it since.
            if (!senha.empty()) {
                auto u = DM().IdentificaUsuario(senha);
                // Only a user found by that password with a level above 2 authorises; level 2 or
                // below, or no user found, is refused.
                if (u && u->niv > 2) {
                    aut = *u;
                    Resultado = "S";
                } else {
                    Operador().TfMessQPara("Usuário/Senha", "Inválidos");
                    Resultado = "N";
                }
            }
            DescartaTeclasPendentes();
            fecha();
            return true;
        }
        return false;
    }
    // Without a supervisor, the S and N keys answer at once; Qt gives the same key code for upper
    // and lower case.
    if (k == Qt::Key_S) {
        Resultado = "S";
        fecha();
        return true;
    }
    if (k == Qt::Key_N) {
        Resultado = "N";
        fecha();
        return true;
    }
    return false;
}
