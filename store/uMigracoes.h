#pragma once
// The versioned schema steps of both local databases, statement by statement.
#include <string>
#include <vector>

struct TPassoMigracao {
    std::string versao;               // "01050534": compared as text
    std::vector<std::string> linhas;  // one statement per line, each ending in ';'
    // Run an "alter table ... add COL" only when the column is not there yet.
    // Used by the step that repeats the previous step's statements word for word.
    bool pulaColunasExistentes = false;
};

inline constexpr const char* kVersaoDatAtual = "01050535";
inline constexpr const char* kVersaoIteAtual = "01050523";

// Steps of the transaction database (tavri.dat), in ascending order of version.
const std::vector<TPassoMigracao>& MigracoesDat();
// Steps of the item database (tavri.ite), in ascending order of version.
const std::vector<TPassoMigracao>& MigracoesIte();

// The item table's creation statements of the two layouts.
std::string CriacaoCdite000Interina();
std::string CriacaoCdite000Final();

// Indexes for the lookups a sale makes by session and transaction (next line
// number, payments and header of a transaction). They change no table and no
// version: made after the steps, when missing, on every start.
const std::vector<std::string>& IndicesDeApoioDat();
// The item search's index: the description folded without accents and case
// (SqlSemAcento), an expression index SQLite keeps up to date on every write of
// cdite000 (the back-office load, the entity, any other program). Made the same way.
const std::vector<std::string>& IndicesDeApoioIte();
