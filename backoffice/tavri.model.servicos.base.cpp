#include "backoffice/tavri.model.servicos.base.h"

std::string UnquotedStr(const std::string& s) {
    size_t ini = !s.empty() && s.front() == '"' ? 1 : 0;
    size_t fim = s.size();
    if (fim > ini && s.back() == '"') --fim;
    return s.substr(ini, fim - ini);
}

bool TModelServicoBase::Chama(const std::string& evento, const std::string& flag, int timeoutMs,
                              const Preenche& prepara, const Preenche& le) {
    FExecutou = false;
    FErro.clear();
    std::unique_ptr<rest::TDWParams> params;  // freed whatever happens below
    FServico->Parametros().Nome(evento).JSonMode("JD").Encodar(flag).RequestTimeOut(timeoutMs).EndParametros(
        params);
    if (params && prepara) prepara(*params);
    FServico->Execute(params.get(), FErro, FNative);
    FNative = UnquotedStr(FNative);
    FExecutou = FErro.empty() && FNative == "OK";
    if (FExecutou && params && le) le(*params);
    return FExecutou;
}
