#pragma once
// Records shared across the terminal. Money is Currency; quantities, rates and
// percentages are double; date-times are TDateTime; one-letter flags are "S"/"N".
// Every field starts zero or empty, as records always have; whoever reads the
// configuration fills in its defaults.
#include <array>
#include <stdexcept>
#include <string>

#include "common/Currency.h"
#include "common/DateTime.h"

// A town and its country, as the fiscal layouts want them (all texts).
struct TMunic {
    std::string codIBGE;
    std::string nom;
    std::string UF;
    std::string UFIBGE;
    std::string nac;
    std::string nacIBGE;
};

// The branch's digital certificate and NFC-e credentials.
struct TCrtDig {
    std::string Ser;  // certificate serial
    std::string Sen;  // certificate password: a secret, never logged or shown
    int Amb = 0;      // 1 production, 2 homologation
    std::string UF;
    int MUNFG = 0;       // IBGE code of the town where the taxable event happens
    std::string ID;      // CSC identifier
    std::string CSC;     // a secret, never logged or shown
    TDateTime Venc = 0;  // certificate expiry
};

// A party: the emitting branch, or a customer.
struct TCli {
    int cod = 0;
    std::string CNJPPF;  // CNPJ or CPF
    int pes = 0;
    std::string ins;     // state registration
    std::string insMun;  // municipal registration
    std::string nom;
    std::string raz;
    std::string ender;
    std::string endNum;
    std::string bai;
    TMunic mun;
    std::string cep;
    std::string tel;
    TCrtDig CrtDig;
    std::string email;
    std::string EmaCC;
    std::string smtHost;
    std::string smtPort;
    std::string smtUser;
    std::string smtPass;  // a secret, never logged or shown
    bool smtSSL = false;
    std::string CNAE;
    std::string CRT;  // tax regime "1", "2" or "3"
    std::string amb;
    Currency Limite;
    Currency Saldo;
};

// An operator or authoriser.
struct TIdOper {
    std::string cod;
    std::string nom;
    int niv = 0;
};

// The consumer identified for the open sale.
struct TIdCons {
    int cli = 0;      // customer code, 0 when none
    std::string cpf;  // CPF or CNPJ
    std::string nom;
    std::string ender;
    std::string doc;
    Currency lim;  // credit limit
};

// ICMS data of a sale line.
struct TIcm {
    int cod = 0;      // key of the ICMS row (IteImp)
    std::string dsc;  // IcmDsc
    double alq = 0;   // rate, percent
    double red = 0;   // base figure of the row; 100 = the whole line total
    double bas = 0;   // computed base
    double val = 0;   // computed value
    std::string sit;  // two-character tax code: "18", "FF", "II", ...
    double iss = 0;
    std::string CST;  // CST or CSOSN
    std::string CFOP;
};

// PIS or COFINS data of a sale line.
struct TPIS {
    std::string CST;  // two digits
    Currency bas;
    double alq = 0;  // percent
    Currency val;
};

// The back-office server settings.
struct TSrvPDV {
    std::string TIP;  // first letter of the link kind
    std::string PRI;  // primary host
    std::string SEC;  // secondary host
    int TICK = 0;     // timer ticks between loads
};

// The linked voucher of a sale paid on a customer account.
struct TCpVinc {
    std::string cup;
    std::string pag;
    double val = 0;
};

// The fiscal and non-fiscal devices and which one is current.
struct TImpressoras {
    std::string Fisc;   // an ECF brand, "SAT" or "NFC"
    std::string NFisc;  // "NFISC" or empty
    int Atual = 0;      // 1 fiscal, 2 non-fiscal, 0 none
    int Antes = 0;      // Atual before the last temporary switch, 0 none
    int FOB = 0;
    int FOBAntes = 0;
};

// Printing of the SAT extract or the NFC-e printout.
// Modelo and POSPag hold the configured names ("EPSON", "850"); the ESC/POS
// layer maps them onto its models and code pages.
struct TSATImp {
    std::string tipo;   // first letter: "D" direct ESC/POS, else a system printer
    std::string Corte;  // first letter of the cut mode
    std::string Modelo;
    std::string POSPag;
    std::string POSPorta;
    int POSBaud = 0;
    int POSColunas = 0;
    int POSLinhas = 0;       // lines between documents
    int POSEntreLinhas = 0;  // line spacing
    int FrtBobina = 0;       // paper width
    int FrtTopo = 0;
    int FrtFundo = 0;
    int FrtEsquerda = 0;
    int FrtDireita = 0;
    int FrtFinal = 0;  // space after the document
    std::string FrtImpressora;
};

struct TSATCfg {
    std::string MARCA;
    std::string ENVIO;
    std::string SERIE;
    std::string ATIVACAO;    // activation code: a secret, never logged or shown
    std::string ASSINATURA;  // commercial-application signature (8-bit text)
    TSATImp IMP;
    std::string REG;  // first letter of the registration mode
};

struct TNFCCfg {
    std::string ENVIO;
    std::string ID;   // CSC identifier
    std::string CSC;  // a secret, never logged or shown
    TSATImp IMP;
    std::string REG;
};

// Withdrawal and receivable receipts.
struct TRecibo {
    std::string fonte;  // "ECF", "NFISC" or empty
    std::string ImpPAG;
    int copPAG = 0;
    int indPAG = 0;
    std::string ImpREC;
    int copREC = 0;
    int indREC = 0;
};

// Open transaction number of each cash box, indexed 1..4.
struct TTrn {
    std::array<int, 4> trn{};
    int& operator[](int caixa) { return trn.at(indice(caixa)); }
    int operator[](int caixa) const { return trn.at(indice(caixa)); }

  private:
    static size_t indice(int caixa) {
        if (caixa < 1 || caixa > 4) throw std::out_of_range("Caixa fora de 1..4: " + std::to_string(caixa));
        return size_t(caixa - 1);
    }
};

// What the card-payment manager answered for one transaction (the fields the
// payment screen stores in cdtef000).
struct TRespostaTEF {
    std::string Rede;
    std::string NSU;
    std::string Finalizacao;
    std::string DocumentoVinculado;
    Currency ValorTotal;
    Currency ValorOriginal;
    Currency Saque;
    Currency Desconto;
    std::string CodigoAutorizacaoTransacao;
    bool Debito = false;
    bool Credito = false;
    std::string CodigoRedeAutorizada;
    std::string NomeAdministradora;
    std::string NumeroLoteTransacao;
    TDateTime DataHoraTransacaoHost = 0;
    std::string TipoParcelamento;
    int QtdParcelas = 0;
    std::string ImagemComprovante1aVia;
    std::string ImagemComprovante2aVia;
};

// The result of one card payment.
struct TRespTEF {
    int Result = -1;  // 0 approved, -1 failed or refused
    std::string DHA;
    std::string trn;
    int seq = 0;
    TRespostaTEF res;
};

// State invoice programme account data.
struct TNFP {
    std::string CNPJ;
    std::string CRZ;
    std::string usu;
    std::string sen;  // a secret, never logged or shown
    std::string email;
    std::string nome;
};

// An order tab (comanda) found in the back office.
struct TOrcCom {
    int fil = 0;
    int num = 0;  // order number; -1 when the back office cannot be reached
    int com = 0;
    TDateTime dat = 0;
    Currency tot;
};
