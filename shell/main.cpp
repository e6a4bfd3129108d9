#include "ShellStartup.h"
#include "TWApplication.h"

int main(int argc, char* argv[])
{
    TWApplication app(argc, argv);
    PrepareApplication(app);
    return RunTavrino(app);
}
