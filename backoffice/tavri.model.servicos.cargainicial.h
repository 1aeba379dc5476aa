#pragma once
#include "backoffice/tavri.model.servicos.base.h"

class TModelServicoCargaInicial : public TModelServicoBase, public iModelServicoCargaInicial {
  public:
    using TModelServicoBase::TModelServicoBase;
    iModelServicoCargaInicial& Token(const std::string& v) override {
        FToken = v;
        return *this;
    }
    bool Produtos(rest::IDataSetSink* sink) override { return Carga("ProdutosCargaInicialPDV", sink); }
    bool ICMS(rest::IDataSetSink* sink) override { return Carga("ICMSCargaInicialPDV", sink); }
    bool Unidades(rest::IDataSetSink* sink) override { return Carga("UnidadesCargaInicialPDV", sink); }
    bool CargaInicialPDVJa() override;
    bool Clientes(rest::IDataSetSink* sink) override { return Carga("ClientesCargaInicialPDV", sink); }
    bool Usuarios(rest::IDataSetSink* sink) override { return Carga("UsuariosCargaInicialPDV", sink); }
    bool Cartoes(rest::IDataSetSink* sink) override { return Carga("CartoesCargaInicialPDV", sink); }
    bool Motivos(rest::IDataSetSink* sink) override { return Carga("MotivosCargaInicialPDV", sink); }
    const rest::TTabela& Tabela() const override { return FLista; }
    void lista(std::string& v) const override { v = FLista.Vazia() ? std::string() : FLista.ToJSON(); }
    iModelServico& Servico() override { return *this; }

  private:
    bool Carga(const std::string& evento, rest::IDataSetSink* sink);

    std::string FToken;
    rest::TTabela FLista;
};
