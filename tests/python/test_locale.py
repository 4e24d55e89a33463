"""Numbers are read and written the same whatever the host program's numeric locale."""

import locale
import os
import shutil
import subprocess
from datetime import date

import pytest

from korb._korb_ext import cashflows as cf
from korb._korb_ext import calendar, curves
from korb._korb_ext import instruments as I
from korb._korb_ext import solver as S

COMMA_LOCALES = ["de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
                 "es_ES.UTF-8", "it_IT.UTF-8", "ru_RU.UTF-8", "de_DE", "fr_FR"]


def _try_comma_locale():
    """Sets LC_NUMERIC to the first locale of COMMA_LOCALES whose decimal point is a comma."""
    for name in COMMA_LOCALES:
        try:
            locale.setlocale(locale.LC_NUMERIC, name)
        except locale.Error:
            continue
        if locale.localeconv()["decimal_point"] == ",":
            return name
    return None


@pytest.fixture(scope="module")
def built_locales(tmp_path_factory):
    """A folder with de_DE.UTF-8 compiled by localedef, or None where it cannot be compiled."""
    localedef = shutil.which("localedef")
    if localedef is None or not os.path.exists("/usr/share/i18n/locales/de_DE"):
        return None
    folder = tmp_path_factory.mktemp("locales")
    # localedef warns (status 1) about details of the source that do not matter here.
    subprocess.run([localedef, "-i", "de_DE", "-f", "UTF-8", str(folder / "de_DE.UTF-8")],
                   capture_output=True, check=False)
    return folder if (folder / "de_DE.UTF-8").exists() else None


@pytest.fixture
def comma_locale(built_locales, monkeypatch):
    """Sets a numeric locale whose decimal point is a comma, and restores the one before."""
    saved = locale.setlocale(locale.LC_NUMERIC)
    try:
        name = _try_comma_locale()
        if name is None and built_locales is not None:
            monkeypatch.setenv("LOCPATH", str(built_locales))
            name = _try_comma_locale()
        if name is None:
            pytest.skip("no locale with a decimal comma is installed, and localedef cannot "
                        "compile de_DE (the Debian package 'locales' is missing)")
        yield name
    finally:
        locale.setlocale(locale.LC_NUMERIC, saved)


def amortized_notionals(text):
    schedule = calendar.Schedule(date(2025, 1, 15), date(2026, 1, 15), "q")
    leg = cf.FixedLeg(schedule, 4.0, 1000, amortization=text)
    return [r.notional for r in leg.cashflows() if r.period_type == "Fixed"]


def solver_texts():
    base, ends = date(2025, 1, 2), [date(2026, 1, 2), date(2028, 1, 2), date(2030, 1, 2)]
    curve = curves.DiscountCurve({base: 1.0, **{e: 1.0 for e in ends}}, id="usd")
    swaps = [(I.PyInterestRateSwap(base, e), r) for e, r in zip(ends, [3.0, 3.3, 3.6])]
    texts = []
    for max_iter in (1, 100):
        result = S.PySolver([curve], swaps, max_iter=max_iter).iterate()
        texts += [repr(result), result.status]
    return texts


def test_texts_read_and_write_with_a_point_in_a_comma_locale(comma_locale):
    assert locale.localeconv()["decimal_point"] == ","
    assert amortized_notionals("percentage_5.5") == pytest.approx(
        [1000.0 * 0.945 ** k for k in range(4)], rel=1e-15)
    assert amortized_notionals("constant_2.5e1") == [1000.0, 975.0, 950.0, 925.0]
    for text, rest in [("percentage_5.5x", "5.5x"), ("percentage_5,5", "5,5"),
                       ("constant_1e", "1e"), ("constant_2.5.1", "2.5.1")]:
        with pytest.raises(ValueError, match=f"amortization.*'{rest}'"):
            amortized_notionals(text)
    texts = solver_texts()
    assert all("," not in t.replace(", ", " ") for t in texts), texts
    # Max iterations (1) reached, objective = 1.23e-4 ... SolverResult(... objective=...)
    assert "objective = " in texts[1] and "Converged: objective " in texts[3], texts
    locale.setlocale(locale.LC_NUMERIC, "C")
    assert solver_texts() == texts
