#pragma once
// The data module: the process-wide TDM, reached through DM().
//
// It owns one connection of its own to the transaction database (dbPDV) and a
// fixed set of reusable query objects. Each generic operation (FazGeral,
// FazInterno, FazConsult, Faz, FazRTx, FazConsRTx) runs one statement on its own
// query object, whose result stays readable until the next call that uses the
// same object. Every generic operation has an overload taking bound values:
// callers put '?' in the text and pass what came from outside (operator, back
// office, files) as values, never spliced into the text.
//
// Failed statements of FazConsult and Faz leave an error file in the log folder
// ("err" + ddmmyyhhnnss + ".cns", "Dat" + ddmmyyhhnnss + ".err"): the statement
// text, then the error message. Two failures within the same second go into the
// same file one after the other; the first is never overwritten. Bound values are
// not written to the file (they may hold secrets).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/uStructs.h"
#include "store/SQLiteConexao.h"
#include "store/TResultSet.h"
#include "store/Valor.h"

// One reusable query or command on the data module's connection, in the manner
// of the dataset components: SQL lines that callers may change line by line, then
// Open (rows kept until Close or the next Open) or ExecSQL.
//
// Placeholders are '?' (values in Params, in order) or ':NAME' (values set with
// ParamByName; names without regard to case). Running it again closes the
// previous result.
class TDMQuery {
  public:
    TDMQuery(TSQLiteConexaoPtr conexao, std::vector<std::string> linhas = {});

    // The statement, one element per line; joined with line breaks when run.
    std::vector<std::string> SQL;
    // Values of the '?' placeholders, in order.
    Valores Params;

    // Replaces the whole text with one line and clears the values.
    TDMQuery& Texto(const std::string& sql);
    std::string Texto() const;
    // The value of a ':NAME' placeholder.
    TDMQuery& ParamByName(const std::string& nome, Valor v);
    void LimpaParams();

    // Runs the text and keeps its rows; the cursor is on the first row.
    void Open();
    // Runs the text as a command (rows, if any, are discarded).
    void ExecSQL();
    void Close();
    // Runs the last opened text again with the same values.
    void Refresh();

    bool Active() const { return static_cast<bool>(FDados); }
    bool Eof() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    void First();
    void Next();
    int RecordCount() const;
    // Value of a field of the current row; raises when the query is closed, the
    // field does not exist or the cursor is past the end.
    const Valor& FieldByName(const std::string& nome) const;
    bool HasField(const std::string& nome) const;
    // Rows of the open result (an empty set when closed).
    TResultSetPtr Dados() const;
    // Rows changed by the last ExecSQL.
    int RowsAffected() const { return FAlteradas; }

  private:
    Valores valoresDoTexto(const std::string& texto) const;

    TSQLiteConexaoPtr FConexao;
    TResultSetPtr FDados;
    std::map<std::string, Valor> FNomeados;  // by upper-case name
    int FAlteradas = 0;
};

class TDM;

// The back-office calls of the data module. backoffice/ installs the real one
// with DefineRetaguardaDM; until then the calls answer as if the back office
// could not be reached.
class IDMRetaguarda {
  public:
    virtual ~IDMRetaguarda() = default;
    // 0 with the balance, -1 when no token could be obtained; raises when the
    // balance call fails.
    virtual int PegaSaldoCliente(TDM& dm, int cliente, double& saldo) = 0;
    // 0 with the server's "yyyymmddhhnnss"; raises "Erro de Conexão : ..." on failure.
    virtual int InitTerm(TDM& dm, int filial, int terminal, std::string& dataHora) = 0;
    // 0 when the clock was set from the server, -1 on any failure.
    virtual int PegaHoraServ(TDM& dm, int filial, int terminal) = 0;
};
void DefineRetaguardaDM(std::shared_ptr<IDMRetaguarda> r);

class TDM {
  public:
    // Opens dbPDV on the transaction database of the current installation root.
    TDM();
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    TSQLiteConexaoPtr dbPDV;

    TDMQuery qrConsult;  // FazConsult
    TDMQuery qrFaz;      // Faz
    TDMQuery qrGeral;    // FazGeral
    TDMQuery qrInterno;  // FazInterno, PegaDadosEmi
    TDMQuery qrFazRTx;   // FazRTx
    TDMQuery qrConsRTx;  // FazConsRTx
    TDMQuery qrSis;      // the system record, "select * from cdsis000"
    TDMQuery qrRez;      // the daily reduction rows, by date
    TDMQuery qrFecCai;   // the cash-closing summary; line 3 is the session condition
    TDMQuery qrVen;      // the sales people, by name
    TDMQuery qrSavXMLC;  // stored cancellation XML: :PDV,:DHA,:TRN,:CUP,:XML,:CHV,:SESSAO

    // Set by the fiscal core and the main screen when they read the configuration.
    std::string DspFiscal;  // "SAT", "NFC" or "ECF"
    int ecf = 0;            // terminal number
    int fil = 0;            // branch number
    TSrvPDV SrvPDV;

    // Called at the end of ChecaMudanca so the main screen refreshes its message
    // area; the main screen installs it.
    std::function<void()> AtualizaMensagem;

    // ---- generic operations -------------------------------------------------
    // Mode 'E' executes, anything else opens for reading. 0 success, -1 failure
    // (nothing logged).
    int FazGeral(const std::string& sql, char modo);
    int FazGeral(const std::string& sql, const Valores& valores, char modo);
    int FazInterno(const std::string& sql, char modo);
    int FazInterno(const std::string& sql, const Valores& valores, char modo);
    // True when opened; false after writing the ".cns" error file.
    bool FazConsult(const std::string& sql, const Valores& valores = {});
    // True when executed, or when it failed on a duplicate key (the ".err" file is
    // written in both failure cases); false otherwise.
    bool Faz(const std::string& sql, const Valores& valores = {});
    // True when executed, false on any error; nothing logged.
    bool FazRTx(const std::string& sql, const Valores& valores = {});
    // Opens qrConsRTx; errors propagate.
    void FazConsRTx(const std::string& sql, const Valores& valores = {});

    // ---- domain operations ---------------------------------------------------
    // The branch's data (cdfil000, first row); cod 0 when there is none.
    TCli PegaDadosEmi();
    // The next NFC-e number, advanced in the database in one statement so two
    // processes never get the same number. Raises EDatabaseError on failure.
    int PegaProxNFC();
    // The customer's account movements not yet sent: sales on the customer
    // account (debit) and receipts other than change (credit); returns the sum.
    Currency TemMovPend(int cliente, Currency& debito, Currency& credito);
    // Appends "dd-mm hh:nn:ss text" to log/logErro.log.
    void GravaLog(const std::string& texto);
    // Picks up a new SAT signature from dat/assinaturaSAT.txt.
    void ChecaMudanca();

    // Back-office entry points (see IDMRetaguarda).
    int PegaSaldoCliente(int cliente, double& saldo);
    int InitTerm(int filial, int terminal, std::string& dataHora);
    int PegaHoraServ(int filial, int terminal);

    // ---- users ---------------------------------------------------------------
    // Identification by the typed password (cut or padded to six characters and
    // enciphered as the back office does). The first matching row wins. A failed
    // lookup counts as a wrong password (its ".cns" file is written).
    std::optional<TIdOper> IdentificaUsuario(const std::string& senhaDigitada);
    // Opens qrVen (every user, by name).
    void AbreVendedores();

    // ---- system record (cdsis000) ---------------------------------------------
    // Readers use qrSis, opening it when closed; call AtualizaSis() after another
    // connection changed the row. The writers below refresh qrSis when it is open.
    void AtualizaSis();
    int SisTrn();
    int SisDav();
    int SisNFC();
    int SisMod();
    std::string SisDHA();
    std::string SisUsu();
    std::string SisChk();
    int SisTamPap();
    int SisCarCab();
    std::string SisVrsDat();
    std::string SisVrsIte();
    // The caption of a payment kind ("DIN", "CHQ", "CRE", "DEB", "COR", "CRD",
    // "TKT", "PRM", "BOL", "CRT"); empty when the kind is not offered or unknown.
    std::string SisPag(const std::string& especie);

    // The main screen's mode.
    void GravaSisMod(int modo);
    // Date "yyyymmdd" of the last complete catalogue load.
    void GravaSisChk(const std::string& data);
    // Opening or resuming a cash session: its opening date-time, operator and
    // last transaction number, together.
    void GravaSessao(const std::string& dha, const std::string& usuario, int trn);
    // Closing a session (or the daily closing): empty date-time and operator, 0.
    void LimpaSessao();
    // Advance a counter in one statement and answer the new value.
    int ProxSisTrn();
    int ProxSisDav();

    // ---- cash closing ----------------------------------------------------------
    // Opens qrFecCai for the session opened at `dha` ("yyyymmddhhnnss").
    void AbreFecCai(const std::string& dha);

  private:
    void gravaErro(const std::string& prefixo, const std::string& extensao, const std::string& sql,
                   const std::string& mensagem);
    void escreveSis(const std::string& sql, const Valores& valores);
    TDMQuery& sis();

    int FSeqEnt = 0;
};

// The column of cdsis000 holding a payment kind's caption ("DIN" -> "SisPagDin");
// empty for a kind the row does not offer.
std::string ColunaSisPag(const std::string& especie);

// The process-wide data module. DM() raises std::logic_error before CriaDM().
TDM& DM();
void CriaDM();
void LiberaDM();
bool DMCriado();

// The branch (emitter) record from the columns of cdfil000, read through `campo`.
TCli MontaDadosEmi(const std::function<std::string(const char*)>& campo);
