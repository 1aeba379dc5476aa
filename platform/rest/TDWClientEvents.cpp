#include "platform/rest/TDWClientEvents.h"

namespace rest {

TDWClientEvents& TDWClientEvents::Add(TDWEvento evento) {
    eventos_.push_back(std::move(evento));
    return *this;
}

const TDWEvento* TDWClientEvents::Find(const std::string& nome) const {
    for (const auto& e : eventos_)
        if (e.nome == nome) return &e;
    return nullptr;
}

std::unique_ptr<TDWParams> TDWClientEvents::CriaParams(const std::string& nome) const {
    const TDWEvento* e = Find(nome);
    if (!e) return nullptr;
    return std::make_unique<TDWParams>(e->params);
}

bool TDWClientEvents::SendEvent(const std::string& nome, TDWParams& params, std::string& erro,
                                std::string& native) {
    const TDWEvento* e = Find(nome);
    if (!e) {
        erro = "Evento \"" + nome + "\" não declarado";
        return false;
    }
    return pooler_.Executa(nome, e->pureJson, params, erro, native);
}

}  // namespace rest
