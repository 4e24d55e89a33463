"""The names that the message of an unknown option lists, after "Use: ", as the tests expect them."""

DAY_COUNT_NAMES = ("'act360', 'act365f', 'act365.25', 'act364', 'actactisda', '30/360', '30e/360', "
              "'30e/360isda', 'bus252', 'one'")
ADJUSTERS = "'actual', 'following', 'modified_following', 'preceding', 'modified_preceding'"
FREQUENCIES = "'d', 'm', 'q', 's', 'a', 'z'"
CALENDAR_FREQUENCIES = "'D', 'M', 'Q', 'S', 'A', 'Z'"
FIXING_METHODS = ("'rfr_payment_delay', 'rfr_observation_shift', 'rfr_lockout', 'rfr_lookback', "
                  "'rfr_payment_delay_average', 'rfr_observation_shift_average', "
                  "'rfr_lockout_average', 'rfr_lookback_average'")
# The instrument classes take a signed count after three of the names; the cashflow classes an
# unsigned count after six.
INSTRUMENT_FIXING_METHODS = (FIXING_METHODS + "; 'rfr_observation_shift', 'rfr_lockout' and "
                             "'rfr_lookback' may end in _N, N business days")
CASHFLOW_FIXING_METHODS = (FIXING_METHODS + "; the shift, lockout and lookback names may end in "
                           "_N, N business days")
COMPOUNDINGS = "'continuous', 'annual', 'semi_annual', 'quarterly', 'daily', 'simple'"
YIELD_CONVENTIONS = "'periodic', " + COMPOUNDINGS
DURATION_METRICS = "'modified', 'macaulay'"
ASW_SPREAD_METHODS = "'par_par', 'market_value'"
STUBS = "'short_front', 'long_front', 'short_back', 'long_back'"
SCHEMES = ("'log_linear', 'linear', 'linear_zero_rate', 'flat_forward', 'flat_backward', 'spline', "
           "'natural_cubic', 'log_cubic', 'hermite', 'monotone_cubic', 'convex_monotone'")
DOCUMENT_SCHEMES = SCHEMES.replace(" 'spline',", "")
CALENDARS = ("'NYC', 'LDN', 'TGT', 'TYO', 'SYD', 'ZUR', 'STK', 'OSL', 'TRO', 'FED', 'WLG', 'MUM', "
             "'MEX', 'BJS', 'NSW', 'SAO', 'SEL', 'TAI', 'MNL', 'JAK'")


def unknown(what, text, names):
    """The message of an unknown option: "Unknown {what}: '{text}'. Use: {names}"."""
    return f"Unknown {what}: '{text}'. Use: {names}"
