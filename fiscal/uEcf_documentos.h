#pragma once
// The fiscal document store: every SAT CF-e and NFC-e the terminal issues is kept in the
// transaction database (cdcup00x: one row per terminal, stamp and transaction, replaced
// at each status change; cdcup00xc: the cancellation document), so it can be printed
// again, cancelled, sent later or exported.
//
// Both modes store through here, for the sale the core has at hand: terminal ecf.ecf(),
// branch ecf.Fil(), stamp ecf.DHA(), transaction ecf.Trn(), status ecf.SitCFE(); SAT or
// NFC-e by ecf.ImpNow().
#include <string>

class TEcf;

// A document as stored.
struct TDocumentoFiscal {
    std::string xml;    // NFC-e: the note as composed/signed, or the nfeProc once authorised; SAT: the CF-e
    std::string chave;  // 44 digits
    int numero = 0;     // nNF / nCFe
    std::string serieSAT;  // nserieSAT (SAT only)
    int sessao = 0;        // the SAT driver's session number (SAT only)
};

// Fills key, number and SAT serial of a document from its XML when they are empty
// (infNFe/infCFe Id, nNF/nCFe, nserieSAT).
void CompletaDocumento(TDocumentoFiscal& d);

enum : int { kXmlGravado = 0, kXmlNaoGravado = -1 };
enum : int { kXmlCarregado = 0, kXmlAusente = 254, kXmlErro = 255 };

// Stores the document with the status ecf.SitCFE(), replacing the row stored before, and
// writes number and status into the sale header; one transaction. 0, or -1 (logged).
[[nodiscard]] int GravaXML(TEcf& ecf, TDocumentoFiscal& doc);
// Stores the sale's cancellation document (one row per sale). 0, or -1.
[[nodiscard]] int GravaXMLCanc(TEcf& ecf, TDocumentoFiscal& doc);
// Loads the stored document of the sale into `doc` and <root>/tmp/CFE.xml:
// 0 loaded, 254 none stored, 255 error (the working file is removed).
[[nodiscard]] int RecuperaXML(TEcf& ecf, TDocumentoFiscal& doc);
// The stored cancellation document of the sale; false when none.
[[nodiscard]] bool RecuperaXMLCanc(TEcf& ecf, TDocumentoFiscal& doc);
