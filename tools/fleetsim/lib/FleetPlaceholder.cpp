// Replaced by the simulator's real sources.
namespace fleetsim {
int placeholder() { return 0; }
}
