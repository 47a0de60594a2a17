/*
 * Swaps a coil's own correction factors for a circuit's and back: SaveFactors copies the nine
 * factors aside, the LetCircuitFactor setters overwrite some of them, and RestoreFactors puts the
 * copies back, so a save has to come first.
 */
#include "correlations/CoilDimension.h"

void CoilDimension::SaveFactors()
{
    factorBackup[0] = F1;
    factorBackup[1] = F2;
    factorBackup[2] = F3;
    factorBackup[3] = F5;
    factorBackup[4] = F6;
    factorBackup[5] = F7;
    // F4 is stored after F7; RestoreFactors reads the same order.
    factorBackup[6] = F4;
    factorBackup[7] = F8;
    factorBackup[8] = F9;
    boilingForm = 0;
}

void CoilDimension::RestoreFactors()
{
    F1 = factorBackup[0];
    F2 = factorBackup[1];
    F3 = factorBackup[2];
    F5 = factorBackup[3];
    F6 = factorBackup[4];
    F7 = factorBackup[5];
    F4 = factorBackup[6];
    F8 = factorBackup[7];
    F9 = factorBackup[8];
    circuitFactors = 0;
}

void CoilDimension::LetCircuitFactor0(double value)
{
    F1 = value;
    F5 = value;
    circuitFactors = 1;
}

void CoilDimension::LetCircuitFactor1(double value)
{
    F4 = value;
    circuitFactors = 1;
}

void CoilDimension::LetCircuitFactor2(double value)
{
    F2 = value;
    F6 = value;
    circuitFactors = 1;
}

void CoilDimension::LetCircuitFactor3(double value)
{
    F3 = value;
    F7 = value;
    circuitFactors = 1;
}
