/*
 * Makes synthetic contacts and times a piece of work for the benchmarks. Nearly every text comes
 * from the index, some through a modulus so that values repeat: contacts 0 and 5000 share a
 * company.
 */
#include "bench/BenchSupport.h"

#include <chrono>

void MakeBenchContact(int i, long number, ContactRecord* c)
{
    memset(c, 0, sizeof *c);
    Fill(c->name, "Person %ld", i);
    Fill(c->company, "Company %ld", i % 5000);
    Fill(c->department, "Department %ld", i % 50);
    // Number 42 gives +1 (555) 4000042; up to 999999 the length stays the same.
    Fill(c->faxNumber, "+1 (555) 4%06ld", number);
    Fill(c->title, "Title %ld", i % 7);
    Fill(c->phoneNumber, "+1 (555) 7%06ld", number);
    Fill(c->address, "%ld Main Street", i);
    Fill(c->address2, "Suite %ld", i % 300);
    Fill(c->city, "City %ld", i % 1000);
    Fill(c->state, "S%ld", i % 50);
    Fill(c->zipCode, "%05ld", i % 100000);
    Fill(c->email, "person%ld@example.com", i);
}

double Seconds(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
