#pragma once
// The rights a user may be granted, in the order of the users' check list. Codes are stored
// scrambled in UsuariosFuncoes: never change one.
#include <array>

struct TLoginFuncao {
    const char* codigo;
    const char* descricao;  // UTF-8
};

extern const std::array<TLoginFuncao, 67> LoginFuncoes;

class TWLogin;
// Registers every right with the login component, in table order.
void RegisterLoginFuncoes(TWLogin& login);
