#include "frontend/speech/uFalaConsulta.h"

#include <memory>
#include <random>

#include "frontend/speech/uReprodutorQt.h"
#include "platform/speech/uFalaValor.h"

namespace {

struct TFalaConsultaEstado {
    std::shared_ptr<TReprodutorQt> reprodutor = std::make_shared<TReprodutorQt>();
    TFalaValor fala{reprodutor};
    std::mt19937 gerador{std::random_device{}()};
    std::uniform_int_distribution<int> sorteio{0, 9};
};

}  // namespace

std::function<void(Currency)> FalaConsulta(TEscolheVoz pastaVoz) {
    auto estado = std::make_shared<TFalaConsultaEstado>();
    return [estado, pastaVoz = std::move(pastaVoz)](Currency preco) {
        TFalaValor& f = estado->fala;
        f.ValorFalar(preco);
        f.LocalSons(TLocalSons::lsArquivos);
        f.OrigemArquivos(pastaVoz(estado->sorteio(estado->gerador), f.StrFalar()));
        f.Falar();
    };
}
