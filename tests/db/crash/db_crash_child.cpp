// Rewrites every row of a table inside one transaction, says "READY" half
// way through and waits there to be killed.
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int stopAt = atoi(argv[2]);
    db::Transaction tx(folder);
    db::Table t(folder, "ASIENTOS.DB");
    int n = 0;
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        t.setString("DESCRIPCION", QString(100, QChar('X')) + QString::number(n));
        t.setString("OPERACION", "REESCRI");
        for (int i = 0; i < t.fieldCount(); ++i)
            if (t.fieldName(i).startsWith("NOTA"))
                t.setValue(i, QString(1000, QChar('0' + n % 10)));
        t.post();
        if (++n == stopAt) {
            std::printf("READY\n");
            std::fflush(stdout);
            for (;;)
                pause();
        }
    }
    tx.commit();
    return 0;
}
