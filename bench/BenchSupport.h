#pragma once

#include <cstdio>
#include <cstring>
#include <functional>

#include "outside/listdb/ListRecords.h"

// A record field set to the formatted number, the rest of it zero.
template <size_t N> void Fill(char (&field)[N], const char* format, long value)
{
    memset(field, 0, N);
    snprintf(field, N, format, value);
}

// Contact i of a bench list, its fax and phone numbers made from number; never faxed.
void MakeBenchContact(int i, long number, ContactRecord* c);

// How long the work took, in seconds of the steady clock.
double Seconds(const std::function<void()>& work);
