#pragma once
// Where each download of TCrgIni stores its rows: one entity controller per
// table, its server fields read by name (letter case ignored) and mapped to the
// controller's setters.
//
// The field positions are looked up once per dataset; a field the dataset lacks
// raises "Campo \"X\" não encontrado" when a row needs it, as reading it by
// name would.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/rest/DWDataSet.h"

// The page cache a load may take: the whole of a large item table and its two description
// indexes stay in memory while the million rows go in (a smaller cache writes pages out
// and reads them back for every row's index entries), within the memory a load may use.
inline constexpr int64_t kCacheCargaMaxKiB = 256 * 1024;
// What one stored row takes in the database, table and indexes, rounded up (an item of
// the back office's catalogue).
inline constexpr int64_t kBytesPorLinhaCarga = 320;
// The cache for a load of `linhas` rows (-1 unknown: the largest).
int64_t CacheCargaKiB(int64_t linhas);

class ICrgDestino {
  public:
    virtual ~ICrgDestino() = default;
    // The dataset's field definitions, before any row.
    virtual void Campos(const rest::TCampos& campos) = 0;
    // Begins the table's transaction and deletes every row (ZeraArquivo). `linhas` is the
    // row count the server announced (-1 unknown): the connection's page cache is sized
    // for that many rows for the load (see kCacheCargaMaxKiB) and put back by Confirma
    // or Desfaz.
    virtual void Inicia(int64_t linhas) = 0;
    // Stores one row (Parametros ... Salvar). Raises on any failure.
    virtual void Grava(const rest::TLinha& linha) = 0;
    // Commits the table. Raises on failure (the transaction is then still open).
    virtual void Confirma() = 0;
    // Rolls an open transaction back; nothing when none is open. Never raises.
    virtual void Desfaz() noexcept = 0;
    // Compacts the table's database.
    virtual bool Vacuum() = 0;
};
using ICrgDestinoPtr = std::unique_ptr<ICrgDestino>;

// Items; with device kind "NFC" rows without an NCM are left out.
ICrgDestinoPtr DestinoProdutos(const std::string& dspFiscal);
ICrgDestinoPtr DestinoIcms();
ICrgDestinoPtr DestinoUnid();
ICrgDestinoPtr DestinoClientes();
ICrgDestinoPtr DestinoUsuarios();
ICrgDestinoPtr DestinoCartoes();
ICrgDestinoPtr DestinoMotivos();
