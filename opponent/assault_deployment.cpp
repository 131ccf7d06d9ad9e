#include "opponent/assault_deployment.h"

// Stand-ins until the rules land: every unit keeps its hex.

int plan_assault_move(World& w, objective_triple& target)
{
    (void)w;
    (void)target;
    return 0;
}

int deploy_for_specific_assault(World& w, objective_triple& target)
{
    (void)w;
    (void)target;
    return 0;
}

int deploy_for_assault_near(World& w, objective_triple& target)
{
    (void)w;
    (void)target;
    return 0;
}

int deploy_to_avoid_concentration(World& w, objective_triple& target)
{
    (void)w;
    (void)target;
    return 0;
}
