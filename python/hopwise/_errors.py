"""The package's one error: an input the library or the package cannot use."""


class InvalidInput(ValueError):
    """An input outside what the models accept.

    ``field`` names the input after the parameter that took it (``"transmitter"``, ``"date"``, ``"ssn"``,
    ``"step"``, ...) and ``reason`` says why, in a sentence a user can read; ``str(error)`` is
    ``"field: reason"``.
    """

    def __init__(self, message, field=None, reason=None):
        super().__init__(message)
        self.field = field
        self.reason = reason if reason is not None else message

    def __reduce__(self):
        # Errors cross process boundaries (Dask workers) whole.
        return (type(self), (str(self), self.field, self.reason))
