#pragma once
// Where each download of TCrgIni stores its rows: one entity controller per
// table, its server fields read by name (letter case ignored) and mapped to the
// controller's setters.
//
// The field positions are looked up once per dataset; a field the dataset lacks
// raises "Campo \"X\" não encontrado" when a row needs it, as reading it by
// name would.
#include <memory>
#include <string>

#include "platform/rest/DWDataSet.h"

class ICrgDestino {
public:
    virtual ~ICrgDestino() = default;
    // The dataset's field definitions, before any row.
    virtual void Campos(const rest::TCampos& campos) = 0;
    // Begins the table's transaction and deletes every row (ZeraArquivo).
    virtual void Inicia() = 0;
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
