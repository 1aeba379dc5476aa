#pragma once
// The terminal's side of the transfer: which records wait to be sent, read as whole
// transactions in the order they happened, and their flags set once the back office
// has answered for them.
//
// Records and their flags ("N" never sent, "O" sent and changed since; "S" sent, "R"
// refused by the back office and set aside; "-" nothing to send):
//   cdcup00c  sale and movement headers      PagTrf
//   cdcup00d  item lines                     CupTrf
//   cdpag000  payments and cash movements    PagTrf   (INI, FIM, SAN, SUP, DEV ...)
//   cdcup00x  fiscal XML of each document    CupTrf, CupTrfInt
//   cdcup00xc fiscal XML of cancellations    CupTrf, CupTrfInt
// and, without flags of their own, the rows that belong to a transaction and go with its
// header whenever it goes (as they stand then; the back office keys them and answers "JA"
// for a row it already has):
//   cdtef000  card transactions (TEF)        keyed by TefDHA, TefTrn, TefSeq (+ TefPdv, added)
//   tmcom000  comandas rung up in the sale   keyed by ComPdv, CupDHA, CupTrn, ComCom
//
// The branch is the terminal's (config.ini [SISTEMA] FILIAL): the till's rows leave
// PagFil/CupFil at their default, so every record goes with the branch it is sent for.
//
// A transaction still being rung up (its header open: PagDev "-", or a receipt on
// account without its total yet) is left for a later run: its rows still change. Its
// header goes with every batch that carries a row of it, as it stands then, so the back
// office always has the header that matches the newest rows.
//
// The terminal keeps selling while this runs. Reading takes a short read transaction
// (the write-ahead journal lets the till write meanwhile); the flags of one batch are set
// in short write transactions of a few rows each, and only on rows still exactly as they
// were sent: a row the till changed in between keeps its flag and goes again in a later run.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "store/Valor.h"

class TSQLiteConexao;

namespace Transf {

enum class TConjunto { Cabecalhos, Itens, Pagamentos, Documentos, Cancelamentos, Cartoes, Comandas };
constexpr int kConjuntos = 7;
// The dataset name of a set in the event (and in the back office's answer).
const char* NomeConjunto(TConjunto c);

// One row to send: where it lives, and its columns as sent (the transfer flags left out).
struct TRegistro {
    TConjunto conjunto = TConjunto::Cabecalhos;
    int64_t rowid = 0;
    nlohmann::json dados;  // an object: column name -> value
    bool pendente = true;  // false: a header sent only to go with its rows
    // The row's columns as read (the flags left out), to find it unchanged when its flags
    // are set.
    std::vector<std::string> colunas;
    Valores valores;
};

// One transaction of one terminal in one cash session; cash movements without a header
// (opening, closing, refunds) are transactions of their own.
struct TUnidade {
    int pdv = 0;
    std::string dha;
    int64_t trn = 0;
    std::vector<TRegistro> registros;  // header first, then items, payments, documents
    bool operator<(const TUnidade& o) const;
};

struct TChaveUnidade {
    int pdv = 0;
    std::string dha;
    int64_t trn = 0;
    auto operator<=>(const TChaveUnidade&) const = default;
};

// How many flags one write transaction sets: the till waits for the write lock at most
// that long (a few row updates, no disk flush).
constexpr size_t kMarcasPorTransacao = 8;

// What the back office said of one record.
enum class TSituacao { Gravado, JaTinha, Recusado };

class TMovimentoLocal {
  public:
    // `filial`: the terminal's branch, written into every record sent.
    TMovimentoLocal(TSQLiteConexao& db, int filial) : FDb(db), FFilial(filial) {}

    // The transactions with a record waiting, in the order they happened (session, then
    // transaction number).
    std::vector<TChaveUnidade> Pendentes();
    // The rows of one transaction to send now; empty when it is still open or nothing of
    // it waits any more. `aberta` tells the caller which.
    TUnidade Le(const TChaveUnidade& k, bool& aberta);

    // Sets the flags of the records the back office answered for, a few rows per write
    // transaction (kMarcasPorTransacao): "S" for stored or already there, "R" for refused.
    // A row that no longer holds what was sent keeps its flag. Returns how many rows were
    // flagged.
    int Marca(const std::vector<std::pair<const TRegistro*, TSituacao>>& respostas);

    // The records the back office refused and that wait, set aside, for someone to put them
    // right: how many there are now.
    int DeLado();
    // Puts every record set aside back among those to send ("R" -> "N"), for when the cause
    // was mended at the back office. Returns how many rows went back.
    int Reenvia();

    // How long this object held the write lock (from its "begin immediate" to the commit):
    // the `q` quantile of its write transactions (1: the longest), and the longest it waited
    // for the lock, in milliseconds.
    double TravaMs(double q) const;
    double EsperaMaxMs() const { return FEsperaMaxMs; }

  private:
    TSQLiteConexao& FDb;
    int FFilial;
    std::vector<double> FTravas;
    double FEsperaMaxMs = 0;
};

}  // namespace Transf
