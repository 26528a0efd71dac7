#pragma once
// Our checker of what a schema cannot see in an XBRL instance of the
// budget returns: every context id unique, every contextRef and unitRef
// resolving, every prefix used in names, dimensions and members declared,
// decimals="2" and a "-?digits.two digits" value on every amount; and the
// sums the taxonomies have no calculation linkbase for: each parent member's
// fact equal to the sum of its children's (the tree is our code table), the
// whole of the programmes equal to the sum of the areas, and the budget
// result and treasury remainder rows that are differences of others.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

struct ArbolXBRL {
    // Member (as the instance writes it, prefix and name) -> its parent
    // (economic codes).
    QHash<QString, QString> padre;
    // Parents whose children do not add up to them by design (the expense
    // root, which also holds chapter 5, a chapter without a member).
    QSet<QString> sinSuma;
    // The member of all programmes and those of the areas below it.
    QString programas;
    QSet<QString> areas;
};

// The faults found, each "line N: what"; empty when the instance passes.
QStringList ComprobarXBRL(const QByteArray& instancia, const ArbolXBRL& arbol);

// The tree of the budget codes from data/bases/xbrl/cuentas.csv for the
// penloc2 (false) or lenloc2 (true) names.
ArbolXBRL ArbolDeCuentas(bool lenloc);
