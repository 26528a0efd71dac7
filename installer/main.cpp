// ActualizaTesmar2: copies the update beside it into every installation of
// the application the user keeps ticked.
#include "installer/MainForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(TMainForm::Titulo());
    TMainForm forma(EntornoInstalador::Real());
    if (forma.Terminar)
        return 1;
    forma.show();
    forma.exec();
    return 0;
}
