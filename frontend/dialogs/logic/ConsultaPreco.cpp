#include "frontend/dialogs/logic/ConsultaPreco.h"

#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "entities/tavri.controller.entity.factory.h"

TConsultaCadastro::TConsultaCadastro(iControllerEntityProdutosPtr produtos)
    : FProdutos(produtos ? std::move(produtos) : TControllerEntityFactory::New()->Produtos()) {}

int TConsultaCadastro::busca(const std::string& codigo) {
    dsc_.clear();
    und_.clear();
    vnd_ = {};
    long long cod = 0;
    const std::string digitos = SoNumero(codigo);
    // More than 18 digits is no code of ours (and would not fit the number).
    if (digitos.empty() || digitos.size() > 18 || !TryStrToInt64(digitos, cod) || cod == 0)
        return kNaoCadastrado;
    try {
        FProdutos->Parametros().Cba(cod).EndParametros().Buscar();
        if (!FProdutos->ProdutoAchado()) return kNaoCadastrado;
        FProdutos->Getters().getDsc(dsc_).getUnd(und_).getVnd(vnd_);
        return 0;
    } catch (const std::exception&) {
        return kNaoCadastrado;
    }
}

std::string TConsultaCadastro::TraduzErroProduto(int codigo) const {
    return codigo == kNaoCadastrado ? "Produto não Cadastrado" : "";
}
