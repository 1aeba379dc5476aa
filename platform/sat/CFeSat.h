#pragma once
// The CF-e layouts the terminal speaks with the SAT unit:
//   - the sale data sent to EnviarDadosVenda (CFe, layout versions 0.07 and 0.08), built
//     from TCFeVenda;
//   - the cancellation data sent to CancelarUltimaVenda (CFeCanc);
//   - the completed CF-e the unit answers (base64 of the signed XML), read back into
//     TCFeLido for the extract, the document store and the cancellation.
// The fields and groups are those of the SAT requirements' layout of the sale data; what
// the unit itself fills (numbers, key, totals, taxes computed, signature) is only read.
//
// Money travels with two decimals and a point; quantities with four; the unit price with
// two (three when it has a third). Texts are written as UTF-8 and escaped by libxml2.
#include <optional>
#include <string>
#include <vector>

#include "common/Currency.h"

namespace zorbal::sat {

// ICMS group of an item, by the CST (normal regime) or CSOSN (Simples Nacional).
enum class TGrupoIcms { Nenhum, ICMS00, ICMS40, ICMSSN102, ICMSSN900 };
// PIS and COFINS groups, by the CST.
enum class TGrupoPis { Nenhum, Aliq, Qtde, NT, SN, Outr };

struct TIcmsSat {
    TGrupoIcms grupo = TGrupoIcms::Nenhum;
    std::string orig = "0";
    std::string cst;   // CST (ICMS00, ICMS40) or CSOSN (ICMSSN102, ICMSSN900)
    double pICMS = 0;  // percent (ICMS00, ICMSSN900)
};

struct TPisSat {
    TGrupoPis grupo = TGrupoPis::Nenhum;
    std::string cst;
    Currency vBC;
    double aliquota = 0;  // percent; the layout carries it as a fraction (1.65 -> 0.0165)
};

struct TCFeItem {
    int nItem = 0;
    std::string cProd, cEAN, xProd, NCM, CFOP, uCom;
    // The item's CEST (substitution-tax item code), 7 digits; empty when the item has none.
    // Both layouts (0.07 and 0.08) carry it as the item's fiscal note obsFiscoDet with
    // xCampoDet "Cod. CEST", as the tax authority's filling guide tells.
    std::string CEST;
    double qCom = 0;
    Currency vUnCom;
    bool arredonda = true;  // indRegra "A" (rounding) or "T" (truncation)
    Currency vDesc, vOutro;
    Currency vItem12741;  // approximate taxes of the item
    TIcmsSat icms;
    TPisSat pis, cofins;
};

struct TCFePagamento {
    std::string cMP;  // "01" cash, "02" cheque, "03" credit card, "04" debit card, "05" store credit,
                      // "10" food voucher, "99" others
    Currency vMP;
    std::string cAdmC;  // card administrator (credit and debit cards)
};

// The payment codes of the layout.
namespace cmp {
inline constexpr const char* Dinheiro = "01";
inline constexpr const char* Cheque = "02";
inline constexpr const char* CartaoCredito = "03";
inline constexpr const char* CartaoDebito = "04";
inline constexpr const char* CreditoLoja = "05";
inline constexpr const char* ValeAlimentacao = "10";
inline constexpr const char* Outros = "99";
}  // namespace cmp

struct TCFeVenda {
    std::string versaoDadosEnt = "0.07";
    // ide
    std::string cnpjSwHouse, signAC;
    int numeroCaixa = 1;
    // emit
    std::string emitCNPJ, emitIE, emitIM, cRegTribISSQN;
    bool indRatISSQN = true;
    // dest (both may be empty)
    std::string destDoc, destNome;
    // entrega: left out when every field is empty
    std::string entLgr, entNro, entCpl, entBairro, entMun, entUF;
    std::vector<TCFeItem> itens;
    Currency vDescSubtot, vAcresSubtot;
    Currency vCFeLei12741;
    std::vector<TCFePagamento> pagamentos;
    std::string infCpl;
};

// The sale data as the unit takes it (no XML declaration: the library gets the element).
std::string XmlVenda(const TCFeVenda& v);

struct TCFeCancelamento {
    std::string versaoDadosEnt = "0.07";
    std::string chCanc;  // "CFe" + the key of the CF-e cancelled
    std::string cnpjSwHouse, signAC;
    int numeroCaixa = 1;
    std::string destDoc;  // the buyer's CPF or CNPJ of the CF-e cancelled, when it had one
};
std::string XmlCancelamento(const TCFeCancelamento& c);

// A completed CF-e (sale or cancellation) as the unit answered it.
struct TCFeLido {
    bool cancelamento = false;
    std::string id;      // "CFe" + key
    std::string chave;   // 44 digits
    std::string chCanc;  // cancellation: "CFe" + key of the CF-e cancelled
    std::string versao;
    std::string cUF, cNF, nserieSAT, nCFe, dEmi, hEmi, tpAmb, numeroCaixa, signAC, assinaturaQRCODE;
    std::string emitCNPJ, emitIE, emitIM, emitNome, emitFant, emitLgr, emitNro, emitCpl, emitBairro, emitMun,
        emitCEP;
    std::string destDoc, destNome;
    struct Item {
        int nItem = 0;
        std::string cProd, xProd, uCom;
        double qCom = 0;
        Currency vUnCom, vProd, vDesc, vOutro, vItem, vRatDesc;
        Currency vItem12741;
    };
    std::vector<Item> itens;
    Currency vProd, vDesc, vOutro, vCFe, vDescSubtot, vAcresSubtot, vCFeLei12741, vTroco;
    Currency vICMS, vPIS, vCOFINS;
    struct Pagamento {
        std::string cMP;
        Currency vMP;
    };
    std::vector<Pagamento> pagamentos;
    std::string infCpl;
    bool assinado = false;    // carries a Signature element
    std::string certificado;  // the unit's certificate (base64 DER) of KeyInfo
};

// Reads a completed CF-e; nullopt (with `erro` told) when it is not one.
std::optional<TCFeLido> LeCFe(const std::string& xml, std::string* erro = nullptr);

// What the unit signs into assinaturaQRCODE (RSA-SHA256 with its certificate, base64):
// key(44)|dEmi+hEmi|vCFe|buyer's CPF or CNPJ (empty when none) -- checked against public
// CF-e of two makers' units and of the tax authority's emulator.
std::string TextoAssinadoQRCode(const TCFeLido& c);
// The extract's QR code: the signed text + "|" + assinaturaQRCODE.
std::string QrCodeExtrato(const TCFeLido& c);
// Checks the signature of an extract's QR code text as a consumer's application does:
// with the public key of the certificate the CF-e carries in KeyInfo (base64 DER). Takes
// the standard PKCS#1 v1.5 form with a SHA-256 DigestInfo and the bare SHA-256 digest
// some units sign.
bool AssinaturaQRCodeConfere(const std::string& qrCode, const std::string& certificadoBase64);
// The text of a payment code ("Dinheiro", "Cartão de Crédito" ...).
std::string NomeMeioPagamento(const std::string& cMP);

// Money with a point and two places ("12.50"), as the layout writes it.
std::string ValorSat(Currency v);
// A money field of the layout ("12.50", "12.5", "12") into Currency; zero when malformed.
Currency LeValorSat(const std::string& texto);

}  // namespace zorbal::sat
