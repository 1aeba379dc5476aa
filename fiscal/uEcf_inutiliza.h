#pragma once
// Voiding NFC-e numbers no note will ever use (inutilização, inutNFe 4.00).
//
// A number of the terminal's series (the terminal number) is drawn for a sale before its
// note is composed (store/uNumeroNFC.h) and is never given back. The authority expects every
// number up to the last one drawn to be either a note or voided. A number is unused for good
// when no sale holds it, or when every sale that holds it is cancelled and its note was never
// signed (a note never signed never left the terminal). A signed note may be at the
// authority (its answer lost), so its number is never voided here: its fate is settled by the
// protocol query of the pending documents, and its cancellation goes by the note's event.
// A note re-made in offline contingency keeps its number (the first form, kept in
// CFe/Substituidas/, is the same number under another key): such numbers are in use.
//
// Numbers below the first NFC-e this terminal stored are not judged (a series taken over
// from another program starts past numbers this terminal never saw).
//
// Each range is stored (cdinu000) before it is sent, with the authority's answer after:
// "I" voided (102, the procInutNFe kept), "R" refused because a number of it is in use or
// voided at the authority (241, 256: the cStat and xMotivo kept, shown and logged; not tried
// again, a person must look at it), "P" sent with no answer or to a paused service (tried
// again; a 256 "already voided" then is the lost answer of the first try). Any other refusal
// (request, certificate, environment) is shown and logged and the range forgotten, to be
// found and sent again at the next closing. So nothing is voided twice across restarts.
#include <string>
#include <vector>

class TEcf;
class TSQLiteConexao;

namespace nfce {

// One range of numbers of a series (inclusive) and the year they belong to.
struct TFaixaInutil {
    int serie = 0;
    int ano = 0;  // four digits
    int ini = 0, fin = 0;
    bool reenvio = false;  // stored "P" before: sent once, its answer lost
};

// A range as stored, with what the authority answered.
struct TInutilizacao {
    TFaixaInutil faixa;
    std::string sta;  // "I" voided, "R" refused for its numbers, "P" sent without an answer
    int cStat = 0;
    std::string xMotivo;
    std::string nProt;
};

struct TResInutilizacao {
    int inutilizadas = 0;               // ranges voided now
    int recusadas = 0;                  // ranges the authority refused now
    int semResposta = 0;                // ranges sent without an answer (tried again next time)
    std::string erro;                   // why nothing could be tried (no engine, no certificate, database)
    std::vector<TInutilizacao> faixas;  // what was sent now, with the answers
    bool Ok() const { return erro.empty() && recusadas == 0 && semResposta == 0; }
};

// The justification sent with every range.
inline constexpr const char* kJustInutilizacao =
    "Numeracao nao utilizada: venda cancelada antes da emissao da NFC-e";

// ---- the stored bookkeeping (the terminal's transaction database) -----------------------
// Creates cdinu000 when missing.
void CriaTabelaInutilizacoes(TSQLiteConexao& db);
// The numbers of `serie` that no note will use and no stored range holds, as ranges of
// consecutive numbers of one year; the ranges left "P" come first, as stored. `anoAtual` is
// the year of numbers no sale holds.
std::vector<TFaixaInutil> FaixasAInutilizar(TSQLiteConexao& db, int serie, int anoAtual);
// Stores (replaces) the range with its state and answer; `xml` the procInutNFe or the request.
void GravaInutilizacao(TSQLiteConexao& db, const TInutilizacao& i, const std::string& xml,
                       const std::string& dhi);
// Forgets the range (a request refused for a reason of its own, to be made again).
void ApagaInutilizacao(TSQLiteConexao& db, const TFaixaInutil& f);
// Every stored range of the series, in number order.
std::vector<TInutilizacao> InutilizacoesGravadas(TSQLiteConexao& db, int serie);

// Finds the ranges to void and asks the authority, storing each answer; a refusal is shown to
// the operator and logged. Runs in NFC-e mode with the terminal's own engine; otherwise
// answers an `erro` and sends nothing.
[[nodiscard]] TResInutilizacao InutilizaNumerosSemUso(TEcf& ecf);

}  // namespace nfce
